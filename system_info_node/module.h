#pragma once

#include <node_api.h>

namespace system_info_node {

// Sets every export on `exports_object` and returns it. A failed export is
// left off and its Error thrown; the others are still set.
napi_value register_module(napi_env env, napi_value exports_object) noexcept;

}  // namespace system_info_node

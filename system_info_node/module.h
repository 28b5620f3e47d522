#pragma once

#include <node_api.h>

#include <cstdint>
#include <span>

#include "exports.h"

namespace system_info_node {

// Sets a function for every entry of `table` on `exports_object`, in table
// order, and returns `exports_object`. A failed entry is left off and its
// Error thrown; the others are still set.
napi_value register_module(napi_env env, napi_value exports_object,
                           std::span<const Export> table = exports()) noexcept;

// How many times the module entry has been entered in this process.
std::uint64_t registration_count() noexcept;

}  // namespace system_info_node

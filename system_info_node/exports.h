// The export table: every JavaScript function of the module, in the order
// its property is set on the exports object.
#pragma once

#include <node_api.h>

#include <span>
#include <string_view>

namespace system_info_node {

struct Export {
  std::string_view js_name;      // a literal, so NUL-terminated past its end
  std::string_view native_name;  // named in the registration failure message
  napi_callback callback;
};

std::span<const Export> exports();

}  // namespace system_info_node

// The export table: every JavaScript function of the module, in the order
// its property is set on the exports object.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <span>
#include <string_view>

namespace system_info_node {

struct Export {
  // Names are string literals, so that the JavaScript name, handed to
  // Node-API as a C string, has its terminator just past the view.
  template <std::size_t N, std::size_t M>
  consteval Export(const char (&js)[N], const char (&native)[M], napi_callback cb)
      : js_name(js, N - 1), native_name(native, M - 1), callback(cb) {}

  std::string_view js_name;
  std::string_view native_name;  // named in the registration failure message
  napi_callback callback;
};

std::span<const Export> exports();

}  // namespace system_info_node

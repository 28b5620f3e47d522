// The export table: every property of a module's exports object, in the
// order it is set: a function, or a value made once at registration.
#pragma once

#include <node_api.h>

#include "error.h"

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
  // A value: `make` gives it, or the Error that leaves it off.
  template <std::size_t N>
  consteval Export(const char (&js)[N], Result<napi_value> (*make)(napi_env))
      : js_name(js, N - 1), native_name(js, N - 1), make_value(make) {}

  std::string_view js_name;
  std::string_view native_name;  // named in the registration failure message
  napi_callback callback = nullptr;
  Result<napi_value> (*make_value)(napi_env) = nullptr;
};

std::span<const Export> exports();

}  // namespace system_info_node

// The call frames of the exported functions: take the argument (if any),
// call the facet, make the JavaScript-facing record, convert it, and return
// it or throw.
#pragma once

#include <node_api.h>

#include <cstdint>

#include "convert.h"
#include "error.h"
#include "platform/os.h"
#include "types.h"

namespace system_info_node {

// The converted value, or NULL after throwing the Error.
inline napi_value finish(napi_env env, const Result<napi_value>& result) {
  if (result) return *result;
  throw_error(env, result.error());
  return nullptr;
}

template <class Js>
napi_value convert_and_finish(napi_env env, const types::source_t<Js>& value) {
  return finish(env, to_js(env, types::from<Js>(value)));
}

// Reads the first argument as an unsigned 32-bit integer, Node-API's way
// (truncation toward zero, then modulo 2^32; NaN and the infinities give 0).
// Later arguments are never looked at; a missing one is `undefined`.
Result<std::uint32_t> read_u32_argument(napi_env env, napi_callback_info info);

// F1: exports without arguments. The call information is not read at all,
// so arguments and receiver are ignored.
template <class Js, types::source_t<Js> (*Facet)()>
napi_value frame_f1(napi_env env, napi_callback_info) noexcept {
  return convert_and_finish<Js>(env, Facet());
}

// F2: the export that takes a process identifier.
template <class Js, types::source_t<Js> (*Facet)(std::uint32_t)>
napi_value frame_f2(napi_env env, napi_callback_info info) noexcept {
  Result<std::uint32_t> pid = read_u32_argument(env, info);
  if (!pid) {
    throw_error(env, pid.error());
    return nullptr;
  }
  return convert_and_finish<Js>(env, Facet(*pid));
}

// F3: as F2, for the process the addon runs in.
template <class Js, types::source_t<Js> (*Facet)(std::uint32_t)>
napi_value frame_f3(napi_env env, napi_callback_info) noexcept {
  return convert_and_finish<Js>(env, Facet(static_cast<std::uint32_t>(platform::live_os().getpid())));
}

}  // namespace system_info_node

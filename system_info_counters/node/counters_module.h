// The Node-API layer of the counters module: `readCounters(groups?,
// options?)` takes its arguments, gathers the record and hands it over as a
// tape (tape.h), and `layout` says how to read the tape; lib/counters-tape.js
// builds the record from the two.
#pragma once

#include <node_api.h>

#include <span>
#include <string>
#include <variant>

#include "counters.h"
#include "error.h"
#include "exports.h"

namespace system_info_counters {

// What the arguments ask for.
struct Request {
  Groups groups = Groups::defaults();
  Options options;
};

// An argument JavaScript should not have passed: a TypeError (a value of the
// wrong type, a name that is no group) or a RangeError (a timeout that is no
// duration), with Node.js's code for each.
struct Invalid {
  enum class Kind { type, range } kind;
  std::string code;
  std::string message;
};

// Reads the two arguments of a call. A failed Node-API call is an Error as
// the nine exports make them.
std::variant<Request, system_info_node::Error, Invalid> read_request(napi_env env,
                                                                    napi_callback_info info);

struct Tape;

// The JavaScript value of a tape: [Float64Array of the numbers, Array of
// the texts].
system_info_node::Result<napi_value> to_js(napi_env env, const Tape& tape);

// The layout of the record's tape, as JSON.
const std::string& counters_layout();

// The `readCounters` callback, gathering through `os` (sequentially, as a
// test's seam needs; the live callback gathers concurrently).
napi_value read_counters_with(napi_env env, napi_callback_info info, const platform::Os& os,
                              Gathering gathering = Gathering::sequential);
napi_value read_counters_callback(napi_env env, napi_callback_info info) noexcept;

// The module's export table: `readCounters`, `layout`, `defaultGroups`
// (the names of the groups read when none are asked for), `waitingGroups`
// (those that wait for answers until a deadline) and `optionNames` (the
// options readCounters takes).
std::span<const system_info_node::Export> exports();

// Sets the exports on `exports_object` and returns it; a property that
// fails is left off and its Error thrown.
napi_value register_module(napi_env env, napi_value exports_object) noexcept;

}  // namespace system_info_counters

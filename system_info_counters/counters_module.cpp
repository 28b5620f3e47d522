/*
 * Binds read_counters to JavaScript. A call passes through read_request, which turns the two
 * arguments into a Request, then read_counters, then to_js, which packs the record's tape into one
 * Float64Array and one array of texts. Problems travel as values up to read_counters_with, which
 * throws them: an Error for a Node-API call that failed, an Invalid for an argument of the wrong
 * type or range. register_module exports the function beside the layout text, which is made from
 * the Counters type and needs no reading.
 */
#include "counters_module.h"

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>
#include <string_view>

#include "convert.h"
#include "tape.h"

namespace system_info_counters {

using system_info_node::Error;
using system_info_node::Result;
using system_info_node::status_of;

// The tape of a record as JavaScript values: [numbers, texts], a
// Float64Array holding the numbers and an Array of the texts (null for an
// absent one).
Result<napi_value> to_js(napi_env env, const Tape& tape) {
  const std::size_t bytes = tape.numbers.size() * sizeof(double);
  void* data = nullptr;
  napi_value buffer;
  napi_status status = napi_create_arraybuffer(env, bytes, &data, &buffer);
  if (status != napi_ok) return Error{status_of(status), "Failed to create the counters' numbers"};
  // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
  // zero bytes.
  if (bytes > 0) std::memcpy(data, tape.numbers.data(), bytes);
  napi_value numbers;
  // The length counts doubles, not bytes: three numbers make a 24-byte buffer and a length of 3.
  status = napi_create_typedarray(env, napi_float64_array, tape.numbers.size(), buffer, 0, &numbers);
  if (status != napi_ok) return Error{status_of(status), "Failed to create the counters' numbers"};

  napi_value texts;
  status = napi_create_array_with_length(env, tape.strings.size(), &texts);
  if (status != napi_ok) return Error{status_of(status), "Failed to create napi Array"};
  napi_value null = nullptr;
  for (std::size_t i = 0; i < tape.strings.size(); ++i) {
    napi_value text;
    if (const std::string* s = tape.strings[i]) {
      Result<napi_value> made = system_info_node::to_js(env, *s);
      if (!made) return made;
      text = *made;
    } else {
      // The null handle is fetched at the first absent text and reused for later ones; a tape
      // without absent texts never asks for it.
      if (null == nullptr) {
        status = napi_get_null(env, &null);
        if (status != napi_ok) return Error{status_of(status), "Failed to convert null into a JavaScript value"};
      }
      text = null;
    }
    status = napi_set_element(env, texts, static_cast<std::uint32_t>(i), text);
    if (status != napi_ok) {
      return Error{status_of(status), "Failed to set element with index `" + std::to_string(i) + "`"};
    }
  }

  napi_value pair;
  status = napi_create_array_with_length(env, 2, &pair);
  if (status != napi_ok) return Error{status_of(status), "Failed to create napi Array"};
  status = napi_set_element(env, pair, 0, numbers);
  // Runs only if the first element was set, so the one check below reports a failure of either.
  if (status == napi_ok) status = napi_set_element(env, pair, 1, texts);
  if (status != napi_ok) return Error{status_of(status), "Failed to set the counters' tape"};
  return pair;
}

// Built on the first call and kept until the process ends, so the reference stays valid and
// separate calls for data() and size() see the same string.
const std::string& counters_layout() {
  static const std::string layout = layout_of<Counters>();
  return layout;
}

namespace {

// For the error messages only; group_named accepts names by kGroupNames, so a change to that list
// has to be repeated here.
constexpr std::string_view kValidGroups =
    "cpu, memory, cgroup, filesystems, disks, network, host, process, processes";

// Group names are short; a longer text is read this far, enough to quote it.
constexpr std::size_t kNameBuffer = 64;

Error failed(napi_status status, std::string reason) {
  return Error{status_of(status), std::move(reason)};
}

// Stops at the first element that is not a group, so a partly filled set is never returned. An
// empty array gives an empty set, and a repeated name just sets the same bit again.
std::variant<Groups, Error, Invalid> read_groups(napi_env env, napi_value list) {
  bool is_array = false;
  napi_status status = napi_is_array(env, list, &is_array);
  if (status != napi_ok) return failed(status, "Failed to read the groups");
  if (!is_array) {
    return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_TYPE",
                   "readCounters: groups must be an array of group names (" +
                       std::string(kValidGroups) + ")"};
  }
  std::uint32_t length = 0;
  status = napi_get_array_length(env, list, &length);
  if (status != napi_ok) return failed(status, "Failed to read the groups");
  Groups groups;
  for (std::uint32_t i = 0; i < length; ++i) {
    napi_value element;
    status = napi_get_element(env, list, i, &element);
    if (status != napi_ok) return failed(status, "Failed to read the groups");
    napi_valuetype type;
    status = napi_typeof(env, element, &type);
    if (status != napi_ok) return failed(status, "Failed to read the groups");
    // Describes an element that is not a string; for a string that names no group, the quoted text
    // replaces it below.
    std::string name = "a value of type " + std::string(system_info_node::type_name(type));
    if (type == napi_string) {
      char buffer[kNameBuffer];
      std::size_t size = 0;
      // Writes at most 63 bytes and a terminator. The longest group name, "filesystems", has 11,
      // so a text cut short here cannot pass for a name.
      status = napi_get_value_string_utf8(env, element, buffer, sizeof buffer, &size);
      if (status != napi_ok) return failed(status, "Failed to read the groups");
      if (std::optional<Group> g = group_named(std::string_view(buffer, size))) {
        groups.add(*g);
        continue;
      }
      // A size of 63 means the buffer is full, and the quoted text then ends in "...".
      name = "\"" + std::string(buffer, size) + (size + 1 == sizeof buffer ? "...\"" : "\"");
    }
    return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_VALUE",
                   "readCounters: " + name + " is not a group; the groups are " +
                       std::string(kValidGroups)};
  }
  return groups;
}

// The largest timeout taken: about 24 days, the longest a Node.js timer
// waits.
constexpr double kMaxTimeout = 2147483647;

// Undefined options, or an object whose filesystemTimeout is undefined, leave the default timeout
// of Options in place. Null is not taken for undefined: napi_typeof reports it as its own type, so
// it ends in the type error.
std::variant<Options, Error, Invalid> read_options(napi_env env, napi_value object) {
  Options options;
  napi_valuetype type;
  napi_status status = napi_typeof(env, object, &type);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  if (type == napi_undefined) return options;
  if (type != napi_object) {
    return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_TYPE",
                   "readCounters: options must be an object"};
  }
  napi_value timeout;
  status = napi_get_named_property(env, object, "filesystemTimeout", &timeout);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  status = napi_typeof(env, timeout, &type);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  if (type == napi_undefined) return options;
  if (type != napi_number) {
    return Invalid{Invalid::Kind::type, "ERR_INVALID_ARG_TYPE",
                   "readCounters: options.filesystemTimeout must be a number of milliseconds"};
  }
  double ms = 0;
  status = napi_get_value_double(env, timeout, &ms);
  if (status != napi_ok) return failed(status, "Failed to read the options");
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(ms >= 0 && ms <= kMaxTimeout)) {
    return Invalid{Invalid::Kind::range, "ERR_OUT_OF_RANGE",
                   "readCounters: options.filesystemTimeout must be from 0 to 2147483647 "
                   "milliseconds"};
  }
  // Rounds up so that a fraction does not shrink to no wait at all: 0.5 becomes 1 ms, while 0
  // stays 0. The upper limit is a whole number, so rounding cannot pass it.
  options.filesystem_timeout = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(ms)));
  return options;
}

void throw_invalid(napi_env env, const Invalid& invalid) {
  if (invalid.kind == Invalid::Kind::type) {
    napi_throw_type_error(env, invalid.code.c_str(), invalid.message.c_str());
  } else {
    napi_throw_range_error(env, invalid.code.c_str(), invalid.message.c_str());
  }
}

}  // namespace

// Checks the groups before the options, so when both are wrong the groups are the ones reported.
std::variant<Request, Error, Invalid> read_request(napi_env env, napi_callback_info info) {
  std::size_t argc = 2;
  // Node-API fills the places of arguments not passed with undefined, so argv can be examined
  // below without looking at argc.
  napi_value argv[2] = {nullptr, nullptr};
  napi_status status = napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
  if (status != napi_ok) return failed(status, "Failed to initialize napi function call.");
  Request request;
  napi_valuetype type;
  status = napi_typeof(env, argv[0], &type);
  if (status != napi_ok) return failed(status, "Failed to read the groups");
  // Without a list, request.groups keeps the value that Request starts with; an empty array
  // replaces it with the empty set.
  if (type != napi_undefined) {
    auto groups = read_groups(env, argv[0]);
    if (auto* error = std::get_if<Error>(&groups)) return *error;
    if (auto* invalid = std::get_if<Invalid>(&groups)) return *invalid;
    request.groups = std::get<Groups>(groups);
  }
  auto options = read_options(env, argv[1]);
  if (auto* error = std::get_if<Error>(&options)) return *error;
  if (auto* invalid = std::get_if<Invalid>(&options)) return *invalid;
  request.options = std::get<Options>(options);
  return request;
}

// No counter is read until both arguments have been accepted. Each nullptr return follows a throw,
// so JavaScript sees the exception and not a result.
napi_value read_counters_with(napi_env env, napi_callback_info info, const platform::Os& os,
                              Gathering gathering) {
  auto request = read_request(env, info);
  if (auto* error = std::get_if<Error>(&request)) {
    system_info_node::throw_error(env, *error);
    return nullptr;
  }
  if (auto* invalid = std::get_if<Invalid>(&request)) {
    throw_invalid(env, *invalid);
    return nullptr;
  }
  const Request& r = std::get<Request>(request);
  // Held in a local because the tape refers to its texts by pointer; they have to last until to_js
  // has made JavaScript strings of them.
  const Counters counters = read_counters(os, r.groups, r.options, gathering);
  Result<napi_value> value = to_js(env, tape_of(counters));
  if (value) return *value;
  system_info_node::throw_error(env, value.error());
  return nullptr;
}

// Concurrent gathering calls the seam from several threads, which the live one allows. Being
// noexcept, it ends the process rather than let a C++ exception unwind into Node's C callers.
napi_value read_counters_callback(napi_env env, napi_callback_info info) noexcept {
  return read_counters_with(env, info, platform::live_os(), Gathering::concurrent);
}

// A failure is thrown as a JavaScript exception, and the exports object is returned in either
// case. Both values are made before the first property is set, so failing to make one leaves the
// object untouched.
napi_value register_module(napi_env env, napi_value exports_object) noexcept {
  napi_value fn;
  napi_status status = napi_create_function(env, "readCounters", NAPI_AUTO_LENGTH, read_counters_callback,
                                            nullptr, &fn);
  if (status != napi_ok) {
    system_info_node::throw_error(env, failed(status, "Failed to register function `read_counters`"));
    return exports_object;
  }
  napi_value layout;
  status = napi_create_string_utf8(env, counters_layout().data(), counters_layout().size(), &layout);
  if (status != napi_ok) {
    system_info_node::throw_error(env, failed(status, "Failed to make the counters' layout"));
    return exports_object;
  }
  status = napi_set_named_property(env, exports_object, "readCounters", fn);
  if (status == napi_ok) status = napi_set_named_property(env, exports_object, "layout", layout);
  if (status != napi_ok) {
    system_info_node::throw_error(env, failed(status, "Failed to register the exports `readCounters` and `layout`"));
  }
  return exports_object;
}

}  // namespace system_info_counters

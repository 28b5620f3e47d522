#include "counters_module.h"

#include <array>
#include <cmath>
#include <tuple>
#include <vector>
#include <string_view>

#include "convert.h"

namespace system_info_counters {

using system_info_node::Error;
using system_info_node::Result;
using system_info_node::status_of;

// The memory group's properties are the kernel's own names, so they are
// defined from the list rather than from a field declaration: the values
// first, then all the properties in one call.
Result<napi_value> to_js(napi_env env, const MemoryCounters& memory) {
  std::vector<napi_property_descriptor> properties;
  properties.reserve(memory.entries.size());
  for (const auto& [name, value] : memory.entries) {
    Result<napi_value> number = system_info_node::to_js(env, value);
    if (!number) return number;
    properties.push_back(napi_property_descriptor{name.c_str(), nullptr, nullptr, nullptr, nullptr,
                                                  *number, napi_default_jsproperty, nullptr});
  }
  napi_value object;
  napi_status status = napi_create_object(env, &object);
  if (status != napi_ok) return Error{status_of(status), "Failed to create napi Object"};
  status = napi_define_properties(env, object, properties.size(), properties.data());
  if (status != napi_ok) return Error{status_of(status), "Failed to define the properties of a record"};
  return object;
}

// A record of the counters is made as an object whose properties are
// defined in one napi_define_properties call, each value made first: a
// record of twenty numbers is then 21 calls, not 61 (value, key and set per
// property), which is most of the cost of a reading.
template <class T>
concept CountersRecord = system_info_node::Record<T> && requires { typename T::CountersRecord; };

using system_info_node::to_js;

template <CountersRecord R>
Result<napi_value> to_js(napi_env env, const R& record);
Result<napi_value> to_js(napi_env env, const MemoryCounters& memory);

template <class T>
bool convert(napi_env env, const T& value, napi_value& out, std::optional<Error>& failure) {
  Result<napi_value> v = to_js(env, value);
  if (!v) {
    failure = v.error();
    return false;
  }
  out = *v;
  return true;
}

// The value of a field: none for an absent optional field (its property is
// left off); an optional inside it, as the cgroup group's, is made null.
template <class T>
bool value_of(napi_env env, const T& member, napi_value& out, std::optional<Error>& failure) {
  if constexpr (system_info_node::is_optional<T>::value) {
    return member && convert(env, *member, out, failure);
  } else {
    return convert(env, member, out, failure);
  }
}

template <CountersRecord R>
Result<napi_value> to_js(napi_env env, const R& record) {
  constexpr std::size_t n = std::tuple_size_v<decltype(R::fields())>;
  std::array<napi_property_descriptor, n> properties{};
  std::size_t count = 0;
  std::optional<Error> failure;
  std::apply(
      [&](const auto&... f) {
        auto add = [&](const auto& field) {
          napi_value value;
          if (failure || !value_of(env, record.*(field.member), value, failure)) return;
          properties[count++] = napi_property_descriptor{
              field.name.data(), nullptr, nullptr, nullptr, nullptr, value,
              napi_default_jsproperty, nullptr};
        };
        (add(f), ...);
      },
      R::fields());
  if (failure) return *failure;
  napi_value object;
  napi_status status = napi_create_object(env, &object);
  if (status != napi_ok) return Error{status_of(status), "Failed to create napi Object"};
  status = napi_define_properties(env, object, count, properties.data());
  if (status != napi_ok) return Error{status_of(status), "Failed to define the properties of a record"};
  return object;
}

Result<napi_value> to_js(napi_env env, const Counters& counters) { return to_js<Counters>(env, counters); }

namespace {

constexpr std::string_view kValidGroups =
    "cpu, memory, cgroup, filesystems, disks, network, host, process, processes";

// Group names are short; a longer text is read this far, enough to quote it.
constexpr std::size_t kNameBuffer = 64;

Error failed(napi_status status, std::string reason) {
  return Error{status_of(status), std::move(reason)};
}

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
    std::string name = "a value of type " + std::string(system_info_node::type_name(type));
    if (type == napi_string) {
      char buffer[kNameBuffer];
      std::size_t size = 0;
      status = napi_get_value_string_utf8(env, element, buffer, sizeof buffer, &size);
      if (status != napi_ok) return failed(status, "Failed to read the groups");
      if (std::optional<Group> g = group_named(std::string_view(buffer, size))) {
        groups.add(*g);
        continue;
      }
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
  if (!(ms >= 0 && ms <= kMaxTimeout)) {
    return Invalid{Invalid::Kind::range, "ERR_OUT_OF_RANGE",
                   "readCounters: options.filesystemTimeout must be from 0 to 2147483647 "
                   "milliseconds"};
  }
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

std::variant<Request, Error, Invalid> read_request(napi_env env, napi_callback_info info) {
  std::size_t argc = 2;
  napi_value argv[2] = {nullptr, nullptr};
  napi_status status = napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
  if (status != napi_ok) return failed(status, "Failed to initialize napi function call.");
  Request request;
  napi_valuetype type;
  status = napi_typeof(env, argv[0], &type);
  if (status != napi_ok) return failed(status, "Failed to read the groups");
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

napi_value read_counters_with(napi_env env, napi_callback_info info, const platform::Os& os) {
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
  Result<napi_value> value = to_js(env, read_counters(os, r.groups, r.options));
  if (value) return *value;
  system_info_node::throw_error(env, value.error());
  return nullptr;
}

napi_value read_counters_callback(napi_env env, napi_callback_info info) noexcept {
  return read_counters_with(env, info, platform::live_os());
}

napi_value register_module(napi_env env, napi_value exports_object) noexcept {
  napi_value fn;
  napi_status status = napi_create_function(env, "readCounters", NAPI_AUTO_LENGTH, read_counters_callback,
                                            nullptr, &fn);
  if (status != napi_ok) {
    system_info_node::throw_error(env, failed(status, "Failed to register function `read_counters`"));
    return exports_object;
  }
  status = napi_set_named_property(env, exports_object, "readCounters", fn);
  if (status != napi_ok) {
    system_info_node::throw_error(env, failed(status, "Failed to register export `readCounters`"));
  }
  return exports_object;
}

}  // namespace system_info_counters

// Native values to JavaScript values.
//
// One overload of `to_js` per native kind; records are converted field by
// field from the `fields()` list their `types` declaration gives, so the
// property order is the declaration order. Building stops at the first
// failing Node-API call: the partly built object or array is dropped and the
// Error is the result.
//
//   V1 uint8_t            Number   napi_create_uint32 (zero-extended)
//   V2 uint32_t           Number   napi_create_uint32
//   V3 double             Number   napi_create_double
//   V4 std::string        String   napi_create_string_utf8
//   V5 platform::DateTime Date     napi_create_date (integer milliseconds)
//   V6 std::vector<T>     Array    napi_create_array_with_length, napi_set_element
//   V7 record             Object   napi_create_object; per field: value, key, napi_set_property
//   V8 optional field     the property is left off when absent
//   V9 optional result    null when absent (napi_get_null)
//   V10 bool              Boolean  napi_get_boolean
#pragma once

#include <node_api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "error.h"
#include "fields.h"
#include "platform/datetime.h"

namespace system_info_node {

// The records' field lists, shared with the counters module.
using fields::Field;
using fields::field;
using fields::Record;
using fields::is_optional;

namespace detail {

// The value a creation call made, or its Error. Takes the call's result slot
// by reference: it is read only after the call has filled it.
inline Result<napi_value> checked(napi_status status, const napi_value& value,
                                  std::string_view kind) {
  if (status == napi_ok) return value;
  return Error{status_of(status),
               "Failed to convert " + std::string(kind) + " into a JavaScript value"};
}

}  // namespace detail

inline Result<napi_value> to_js(napi_env env, std::uint8_t value) {
  napi_value result;
  return detail::checked(napi_create_uint32(env, value, &result), result,
                         "unsigned 8-bit integer");
}

inline Result<napi_value> to_js(napi_env env, std::uint32_t value) {
  napi_value result;
  return detail::checked(napi_create_uint32(env, value, &result), result,
                         "unsigned 32-bit integer");
}

inline Result<napi_value> to_js(napi_env env, bool value) {
  napi_value result;
  return detail::checked(napi_get_boolean(env, value, &result), result, "boolean");
}

inline Result<napi_value> to_js(napi_env env, double value) {
  napi_value result;
  return detail::checked(napi_create_double(env, value, &result), result, "double");
}

inline Result<napi_value> to_js(napi_env env, const std::string& value) {
  napi_value result;
  return detail::checked(napi_create_string_utf8(env, value.data(), value.size(), &result),
                         result, "string");
}

inline Result<napi_value> to_js(napi_env env, const platform::DateTime& value) {
  napi_value result;
  return detail::checked(
      napi_create_date(env, static_cast<double>(platform::unix_millis(value)), &result), result,
      "date-time");
}

template <class T>
Result<napi_value> to_js(napi_env env, const std::vector<T>& list);
template <Record R>
Result<napi_value> to_js(napi_env env, const R& record);

// V9: only a whole result may be optional.
template <class T>
Result<napi_value> to_js(napi_env env, const std::optional<T>& value) {
  if (value) return to_js(env, *value);
  napi_value result;
  return detail::checked(napi_get_null(env, &result), result, "null");
}

template <class T>
Result<napi_value> to_js(napi_env env, const std::vector<T>& list) {
  napi_value array;
  napi_status status = napi_create_array_with_length(env, list.size(), &array);
  if (status != napi_ok) return Error{status_of(status), "Failed to create napi Array"};
  for (std::size_t i = 0; i < list.size(); ++i) {
    Result<napi_value> element = to_js(env, list[i]);
    if (!element) return element;
    status = napi_set_element(env, array, static_cast<std::uint32_t>(i), *element);
    if (status != napi_ok) {
      return Error{status_of(status),
                   "Failed to set element with index `" + std::to_string(i) + "`"};
    }
  }
  return array;
}

namespace detail {

// Sets the property `name` to `value` on `object`; false, with `failure`
// set, when a call failed.
template <class T>
bool set_property(napi_env env, napi_value object, std::string_view name, const T& value,
                  std::optional<Error>& failure) {
  Result<napi_value> converted = to_js(env, value);
  if (!converted) {
    failure = converted.error();
    return false;
  }
  napi_value key;
  napi_status status = napi_create_string_utf8(env, name.data(), name.size(), &key);
  if (status != napi_ok) {
    failure = Error{status_of(status),
                    "Failed to create property key with `" + std::string(name) + "`"};
    return false;
  }
  status = napi_set_property(env, object, key, *converted);
  if (status != napi_ok) {
    failure =
        Error{status_of(status), "Failed to set property with field `" + std::string(name) + "`"};
    return false;
  }
  return true;
}

template <class R, class T>
bool set_field(napi_env env, napi_value object, const R& record, const Field<R, T>& f,
               std::optional<Error>& failure) {
  const T& member = record.*(f.member);
  if constexpr (is_optional<T>::value) {
    if (!member) return true;  // V8: an absent field sets no property
    return set_property(env, object, f.name, *member, failure);
  } else {
    return set_property(env, object, f.name, member, failure);
  }
}

}  // namespace detail

template <Record R>
Result<napi_value> to_js(napi_env env, const R& record) {
  napi_value object;
  napi_status status = napi_create_object(env, &object);
  if (status != napi_ok) return Error{status_of(status), "Failed to create napi Object"};
  std::optional<Error> failure;
  std::apply(
      [&](const auto&... fields) {
        (detail::set_field(env, object, record, fields, failure) && ...);
      },
      R::fields());
  if (failure) return *failure;
  return object;
}

}  // namespace system_info_node

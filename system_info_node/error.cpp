/*
 * Turns a failed step's status and reason into a pending JavaScript exception, with lookups that
 * name statuses and value types. throw_error gives an exception already pending precedence over
 * the Error it is handed, and takes the new exception's code from status_name.
 */
#include "error.h"

#include <array>

namespace system_info_node {

std::string_view status_name(std::uint32_t status) {
  static constexpr std::array<std::string_view, 23> kNames = {
      "Ok",
      "InvalidArg",
      "ObjectExpected",
      "StringExpected",
      "NameExpected",
      "FunctionExpected",
      "NumberExpected",
      "BooleanExpected",
      "ArrayExpected",
      "GenericFailure",
      "PendingException",
      "Cancelled",
      "EscapeCalledTwice",
      "HandleScopeMismatch",
      "CallbackScopeMismatch",
      "QueueFull",
      "Closing",
      "BigintExpected",
      "DateExpected",
      "ArrayBufferExpected",
      "DetachableArraybufferExpected",
      "WouldDeadlock",
      "NoExternalBuffersAllowed",
  };
  // The status is used directly as the index, so the names must stay in Node-API's numeric order.
  // The lower bound keeps 0 from yielding "Ok"; kUnknownStatus, 1024, fails the upper bound of 23.
  return status >= 1 && status < kNames.size() ? kNames[status] : "Unknown";
}

std::string_view type_name(napi_valuetype type) {
  switch (type) {
    case napi_undefined: return "Undefined";
    case napi_null: return "Null";
    case napi_boolean: return "Boolean";
    case napi_number: return "Number";
    case napi_string: return "String";
    case napi_symbol: return "Symbol";
    case napi_object: return "Object";
    case napi_function: return "Function";
    case napi_external: return "External";
    default: return "Unknown";
  }
}

void throw_error(napi_env env, const Error& error) {
  if (error.status == napi_pending_exception) return;

  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception;
    // The exception has to be cleared first, because napi_throw refuses to run while one is
    // pending.
    if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) {
      napi_throw(env, exception);
    }
    return;
  }

  std::string_view name = status_name(error.status);
  napi_value code, message, object;
  if (napi_create_string_utf8(env, name.data(), name.size(), &code) != napi_ok) return;
  if (napi_create_string_utf8(env, error.reason.data(), error.reason.size(), &message) !=
      napi_ok) {
    return;
  }
  // This only builds the error object; napi_throw below makes it pending.
  if (napi_create_error(env, code, message, &object) != napi_ok) return;
  napi_throw(env, object);
}

}  // namespace system_info_node

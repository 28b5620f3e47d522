// Error values of the addon layer and their throwing as JavaScript errors.
//
// Every step that builds a JavaScript value yields either that value or an
// Error: a Node-API status and a reason. `throw_error` is the one place that
// turns an Error into a pending JavaScript exception.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace system_info_node {

// Status 0 (napi_ok) never forms an error. 1 to 22 are kept as Node-API
// reports them; any other number is folded into kUnknownStatus.
inline constexpr std::uint32_t kUnknownStatus = 1024;

struct Error {
  std::uint32_t status;
  std::string reason;
};

// The status an Error carries for a failed Node-API call.
constexpr std::uint32_t status_of(napi_status status) {
  auto s = static_cast<std::uint32_t>(status);
  return s >= 1 && s <= 22 ? s : kUnknownStatus;
}

// The name by which a status reaches JavaScript as the `code` of the error:
// "InvalidArg" for 1 ... "NoExternalBuffersAllowed" for 22, otherwise
// "Unknown".
std::string_view status_name(std::uint32_t status);

// The name of a JavaScript type as `napi_typeof` reports it: "Undefined",
// "Null", ... "External", and "Unknown" for anything else (BigInt among them).
std::string_view type_name(napi_valuetype type);

// A value or the Error that stopped its making.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}            // NOLINT: implicit by design
  Result(Error error) : error_(std::move(error)) {}        // NOLINT
  explicit operator bool() const { return !error_; }
  const T& operator*() const { return value_; }
  const Error& error() const { return *error_; }

 private:
  T value_{};
  std::optional<Error> error_;
};

// Throws `error` in `env`:
//  - a PendingException status throws nothing, the exception is already there;
//  - otherwise an exception that is already pending is taken and thrown again,
//    so the first failure is the one the caller sees;
//  - otherwise a new Error is thrown with `message` = reason and
//    `code` = the status name.
void throw_error(napi_env env, const Error& error);

}  // namespace system_info_node

/*
 * Turns a callback's first argument into an unsigned 32-bit integer, or into an Error whose text
 * names the JavaScript type that could not be converted.
 */
#include "frame.h"

#include <string>

namespace system_info_node {

Result<std::uint32_t> read_u32_argument(napi_env env, napi_callback_info info) {
  std::size_t argc = 1;
  napi_value argv[1] = {nullptr};
  napi_value receiver;
  napi_status status = napi_get_cb_info(env, info, &argc, argv, &receiver, nullptr);
  if (status != napi_ok) {
    return Error{status_of(status), "Failed to initialize napi function call."};
  }

  std::uint32_t value = 0;
  status = napi_get_value_uint32(env, argv[0], &value);
  if (status == napi_ok) return value;

  napi_valuetype type;
  napi_status typeof_status = napi_typeof(env, argv[0], &type);
  if (typeof_status != napi_ok) return Error{status_of(typeof_status), ""};
  // Carries the code of the failed conversion, since the typeof call succeeded; a missing argument
  // lands here too, being `undefined`.
  return Error{status_of(status), "Failed to convert napi value " + std::string(type_name(type)) +
                                      " into an unsigned 32-bit integer"};
}

}  // namespace system_info_node

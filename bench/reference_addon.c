/* The C references as functions of a Node.js add-on, for the benchmark. */
#include <node_api.h>

#include "reference.h"

static napi_value cpu(napi_env env, napi_callback_info info) {
  (void)env, (void)info;
  ref_cpu();
  return NULL;
}

static napi_value host(napi_env env, napi_callback_info info) {
  (void)env, (void)info;
  ref_host();
  return NULL;
}

static napi_value memory(napi_env env, napi_callback_info info) {
  (void)env, (void)info;
  ref_memory();
  return NULL;
}

NAPI_MODULE_INIT() {
  static const struct {
    const char* name;
    napi_callback callback;
  } kFunctions[] = {{"cpu", cpu}, {"host", host}, {"memory", memory}};
  for (size_t i = 0; i < sizeof kFunctions / sizeof kFunctions[0]; ++i) {
    napi_value fn;
    if (napi_create_function(env, kFunctions[i].name, NAPI_AUTO_LENGTH, kFunctions[i].callback,
                             NULL, &fn) != napi_ok ||
        napi_set_named_property(env, exports, kFunctions[i].name, fn) != napi_ok) {
      return NULL;
    }
  }
  return exports;
}

// The one symbol the counters module exports: the Node-API module entry.
#include <node_api.h>

#include "counters_module.h"

extern "C" __attribute__((visibility("default"))) napi_value napi_register_module_v1(
    napi_env env, napi_value exports) {
  return system_info_counters::register_module(env, exports);
}

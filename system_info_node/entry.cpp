// The one symbol the shared object exports: the Node-API module entry.
#include <node_api.h>

#include "module.h"

extern "C" __attribute__((visibility("default"))) napi_value napi_register_module_v1(
    napi_env env, napi_value exports) {
  return system_info_node::register_module(env, exports);
}

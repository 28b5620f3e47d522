/* The C references as functions of a Node.js add-on, for the benchmark:
 * one row per reference, each a function of reference.h. */
#include <node_api.h>

#include "reference.h"

struct Reference {
  const char* name;
  void (*run)(void);
};

static const struct Reference kReferences[] = {
    {"cpu", ref_cpu},
    {"gpu", ref_gpu},
    {"host", ref_host},
    {"memory", ref_memory},
    {"network", ref_network},
    {"network_one_enumeration", ref_network_one_enumeration},
    {"disk", ref_disk},
    {"disk_threads", ref_disk_threads},
    {"current_process", ref_current_process},
    {"process_tree", ref_process_tree},
    {"counters", ref_counters},
};

/* Every reference is called through this one callback; its row rides in the
 * function's data. */
static napi_value call(napi_env env, napi_callback_info info) {
  void* data = NULL;
  if (napi_get_cb_info(env, info, NULL, NULL, NULL, &data) == napi_ok && data != NULL) {
    ((const struct Reference*)data)->run();
  }
  return NULL;
}

NAPI_MODULE_INIT() {
  for (size_t i = 0; i < sizeof kReferences / sizeof kReferences[0]; ++i) {
    napi_value fn;
    if (napi_create_function(env, kReferences[i].name, NAPI_AUTO_LENGTH, call,
                             (void*)&kReferences[i], &fn) != napi_ok ||
        napi_set_named_property(env, exports, kReferences[i].name, fn) != napi_ok) {
      return NULL;
    }
  }
  return exports;
}

// The module entry: Node.js calls it once per environment (the main thread
// and each worker that loads the module) and it sets one function per export
// on the exports object.
#include "module.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "error.h"

namespace system_info_node {
namespace {

std::atomic<std::uint64_t> instance_count{0};
std::atomic<bool> first_registration_done{false};

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

Result<napi_value> make_function(napi_env env, const Export& e) {
  if (e.make_value != nullptr) {
    Result<napi_value> value = e.make_value(env);
    if (value) return value;
    return Error{value.error().status,
                 "Failed to register export `" + std::string(e.js_name) + "`: " + value.error().reason};
  }
  napi_value fn;
  napi_status status =
      napi_create_function(env, e.js_name.data(), e.js_name.size(), e.callback, nullptr, &fn);
  if (status == napi_ok) return fn;
  return Error{status_of(status),
               "Failed to register function `" + std::string(e.native_name) + "`"};
}

}  // namespace

napi_value register_module(napi_env env, napi_value exports_object,
                           std::span<const Export> table) noexcept {
  // Environments that enter while the first is still registering wait for
  // it to finish.
  if (instance_count.fetch_add(1, std::memory_order_acq_rel) != 0) {
    while (!first_registration_done.load(std::memory_order_acquire)) cpu_relax();
  }

  for (const Export& e : table) {
    Result<napi_value> fn = make_function(env, e);
    if (!fn) {
      throw_error(env, fn.error());
      continue;
    }
    napi_status status = napi_set_named_property(env, exports_object, e.js_name.data(), *fn);
    if (status != napi_ok) {
      throw_error(env, Error{status_of(status),
                             "Failed to register export `" + std::string(e.js_name) + "`"});
    }
  }

  first_registration_done.store(true, std::memory_order_release);
  return exports_object;
}

std::uint64_t registration_count() noexcept {
  return instance_count.load(std::memory_order_acquire);
}

}  // namespace system_info_node

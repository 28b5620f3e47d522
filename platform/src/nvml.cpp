#include "platform/nvml.h"

#include <dlfcn.h>

#include <cstring>
#include <string_view>

#include "platform/text.h"

namespace platform {
namespace {

// The library's C interface, as far as this reader uses it. Every entry
// point returns a status, 0 for success; a device is an opaque handle.
using Status = int;
constexpr Status kSuccess = 0;
struct DeviceTag;
using Device = DeviceTag*;

// nvmlDeviceGetName writes a NUL-terminated name into a buffer of this size.
constexpr unsigned kNameLength = 96;

// The version-2 memory record: a version word, then the byte counts.
struct MemoryV2 {
  std::uint32_t version;
  std::uint64_t total;
  std::uint64_t reserved;
  std::uint64_t free;
  std::uint64_t used;
};
static_assert(sizeof(MemoryV2) == 40);
// The record's size in the low bytes, its version in the top byte.
constexpr std::uint32_t kMemoryV2Version = sizeof(MemoryV2) | (std::uint32_t{2} << 24);
static_assert(kMemoryV2Version == 0x02000028);

// Utilization over the device's last sample period, in percent.
struct Utilization {
  std::uint32_t gpu;
  std::uint32_t memory;
};

struct Entries {
  Status (*init)();
  Status (*shutdown)();
  Status (*handle_by_index)(unsigned index, Device* device);
  Status (*name)(Device device, char* name, unsigned length);
  Status (*memory)(Device device, MemoryV2* memory);
  Status (*utilization)(Device device, Utilization* utilization);
};

// The loaded library, unloaded when this goes.
class Library {
 public:
  Library(const Os& os, const char* file) : os_(os), handle_(os.dlopen(file, RTLD_LAZY)) {}
  ~Library() {
    if (handle_) os_.dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool loaded() const { return handle_ != nullptr; }

  template <class Fn>
  void resolve(Fn& entry, const char* symbol) const {
    entry = reinterpret_cast<Fn>(os_.dlsym(handle_, symbol));
  }

 private:
  const Os& os_;
  void* handle_;
};

// NVML initialised; shut down when this goes, before the library is
// unloaded.
class Session {
 public:
  explicit Session(Status (*shutdown)()) : shutdown_(shutdown) {}
  ~Session() { shutdown_(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  Status (*shutdown_)();
};

std::optional<NvmlDevice> describe_device(const Entries& nvml) {
  Device device = nullptr;
  if (!nvml.handle_by_index || nvml.handle_by_index(0, &device) != kSuccess) return std::nullopt;

  char name[kNameLength] = {};
  if (!nvml.name || nvml.name(device, name, kNameLength) != kSuccess) return std::nullopt;
  // Bounded by the buffer, should the library fill it without a NUL.
  std::string_view name_bytes(name, ::strnlen(name, kNameLength));
  if (!is_valid_utf8(name_bytes)) return std::nullopt;

  MemoryV2 memory = {};
  memory.version = kMemoryV2Version;
  if (!nvml.memory || nvml.memory(device, &memory) != kSuccess) return std::nullopt;

  NvmlDevice info;
  info.name = name_bytes;
  info.total_bytes = memory.total;
  info.used_bytes = memory.used;
  info.free_bytes = memory.free;
  Utilization utilization = {};
  if (nvml.utilization && nvml.utilization(device, &utilization) == kSuccess) {
    info.gpu_percent = utilization.gpu;
  }
  return info;
}

}  // namespace

std::optional<NvmlDevice> read_nvml_device(const Os& os) {
  Library library(os, "libnvidia-ml.so.1");
  if (!library.loaded()) return std::nullopt;
  Entries nvml;
  library.resolve(nvml.init, "nvmlInit_v2");
  library.resolve(nvml.shutdown, "nvmlShutdown");
  library.resolve(nvml.handle_by_index, "nvmlDeviceGetHandleByIndex_v2");
  library.resolve(nvml.name, "nvmlDeviceGetName");
  library.resolve(nvml.memory, "nvmlDeviceGetMemoryInfo_v2");
  library.resolve(nvml.utilization, "nvmlDeviceGetUtilizationRates");
  // A library that could not be shut down again is not initialised at all.
  if (!nvml.init || !nvml.shutdown || nvml.init() != kSuccess) return std::nullopt;
  Session session(nvml.shutdown);
  return describe_device(nvml);
}

}  // namespace platform

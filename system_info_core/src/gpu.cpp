#include "system_info_core/gpu.h"

#include <utility>

#include "system_info_core/units.h"

namespace system_info_core::gpu {
namespace {

// Bytes to MiB with two decimals, held in single precision.
float mib_two_decimals(std::uint64_t bytes) {
  return static_cast<float>(units::two_decimals(units::mib(bytes)));
}

}  // namespace

GpuInfo GpuInfo::from_nvml(platform::NvmlDevice device) {
  GpuInfo info;
  info.model = std::move(device.name);
  info.memoryTotal = mib_two_decimals(device.total_bytes);
  info.memoryUsed = mib_two_decimals(device.used_bytes);
  info.memoryFree = mib_two_decimals(device.free_bytes);
  // NVML reports 0 to 100; the low 8 bits are kept whatever it reports.
  if (device.gpu_percent) info.usage = static_cast<std::uint8_t>(*device.gpu_percent);
  return info;
}

GpuInfo GpuInfo::from_listing(platform::DisplayAdapter adapter) {
  GpuInfo info;
  info.model = std::move(adapter.model);
  info.memoryTotal = adapter.memory;
  return info;
}

std::optional<GpuInfo> GpuInfo::new_(const platform::Os& os) {
  if (std::optional<platform::NvmlDevice> device = platform::read_nvml_device(os)) {
    return from_nvml(std::move(*device));
  }
  // The adapter of the listing is its first display block.
  std::optional<std::vector<platform::DisplayAdapter>> adapters = platform::read_display_adapters(os);
  if (adapters && !adapters->empty()) return from_listing(std::move(adapters->front()));
  return std::nullopt;
}

std::optional<GpuInfo> GpuInfo::new_() { return new_(platform::live_os()); }

}  // namespace system_info_core::gpu

// The first NVIDIA device, through the NVIDIA Management Library loaded at
// run time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os.h"

namespace platform {

struct NvmlDevice {
  std::string name;  // valid UTF-8
  std::uint64_t total_bytes = 0;
  std::uint64_t used_bytes = 0;
  std::uint64_t free_bytes = 0;
  // The gpu utilization percentage as NVML reports it; nothing when the
  // device cannot report it.
  std::optional<std::uint32_t> gpu_percent;
};

// Loads "libnvidia-ml.so.1" through `os` (lazy binding), initialises NVML
// and reads device 0: its name (the bytes of a 96-byte buffer before the
// first NUL, which must be valid UTF-8), its version-2 memory record and its
// utilization. Nothing when the library cannot be loaded, lacks
// nvmlInit_v2 or nvmlShutdown, fails to initialise, or when the handle, the
// name or the memory of device 0 cannot be had; only the utilization may be
// missing. Once nvmlInit_v2 has succeeded, nvmlShutdown is called exactly
// once, and the library is unloaded on every path.
std::optional<NvmlDevice> read_nvml_device(const Os& os);

}  // namespace platform

// The nvme group: sys/class/nvme.
#include "nvme.h"

#include "platform/nvme.h"

namespace system_info_counters {

std::vector<NvmeCounters> read_nvme(Reading& r) {
  std::vector<platform::NvmeController> controllers;
  // A failed read does not end the function: whatever controllers were filled in are still
  // converted.
  r.failures.note("sys/class/nvme", platform::read_nvme(r.os, controllers));
  std::vector<NvmeCounters> out;
  out.reserve(controllers.size());
  for (platform::NvmeController& c : controllers) {
    // The initializers are positional, so they must keep the declaration order of NvmeCounters;
    // swapping two of the optional strings would still compile.
    out.push_back(NvmeCounters{std::move(c.name), std::move(c.model), std::move(c.serial),
                               std::move(c.firmware_rev), std::move(c.state)});
  }
  return out;
}

}  // namespace system_info_counters

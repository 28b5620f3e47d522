// sys/class/nvme/: the NVMe controllers and what they say of themselves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// Each attribute trimmed of the line feed and blanks around it (the kernel
// pads none, a fabrics target may); absent when its file cannot be read or
// is blank.
struct NvmeController {
  std::string name;  // "nvme0"
  std::optional<std::string> model;
  std::optional<std::string> serial;
  std::optional<std::string> firmware_rev;
  std::optional<std::string> state;  // "live", "resetting", "connecting", "deleting", "dead", ...
};

// Reads every entry of sys/class/nvme into `out` (replaced), by name. A
// machine without NVMe (no such class) reads as none. Unreadable when the
// class cannot be listed or a controller's directory opened.
Source read_nvme(const Os& os, std::vector<NvmeController>& out);

}  // namespace platform

// The lines of the mount table the filesystems group reports.
#pragma once

#include <string>
#include <vector>

#include "platform/os.h"

namespace system_info_counters {

struct MountLine {
  std::string device;       // escapes decoded
  std::string mount_point;  // escapes decoded
  std::string fs_type;
  bool read_only = false;   // "ro" among the mount's options
};

// Every line of proc/mounts, in its order; none when it cannot be read.
std::vector<MountLine> read_mount_table(const platform::Os& os);

}  // namespace system_info_counters

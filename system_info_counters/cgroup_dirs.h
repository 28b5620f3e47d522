// Where the calling process's control group keeps its files.
#pragma once

#include <optional>
#include <string>

#include "platform/os.h"

namespace system_info_counters {

// The group's directory per controller, relative to the seam's root
// ("sys/fs/cgroup/user.slice"); nothing for a controller that has no
// hierarchy. With version 2 every controller's directory is the one group.
struct CgroupDirs {
  int version = 2;
  std::string path;  // as /proc/self/cgroup writes it
  std::optional<std::string> cpu, cpuacct, memory, pids;
};

// Version 1 when a version-1 hierarchy holds one of the four controllers
// (a unified hierarchy mounted beside it then holds none of them), else
// version 2; nothing when the process's group cannot be found.
std::optional<CgroupDirs> find_cgroup_dirs(const platform::Os& os);

}  // namespace system_info_counters

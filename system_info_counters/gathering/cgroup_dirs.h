// Where the calling process's control group keeps its files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cgroup.h"
#include "platform/os.h"
#include "platform/source.h"

namespace system_info_counters {

// The process's group per controller (platform/cgroup.h: its path as
// /proc/self/cgroup names it, its directory and its hierarchy's mount
// point); nothing for a controller that has no hierarchy. With version 2
// every controller's group is the one group; with version 1 each hierarchy
// may place the process in a group of its own.
struct CgroupDirs {
  int version = 2;
  std::string path;  // the first controller's group
  std::optional<platform::CgroupDir> cpu, cpuacct, memory, pids;
};

// Version 1 when a version-1 hierarchy holds one of the four controllers
// (a unified hierarchy mounted beside it then holds none of them), else
// version 2; nothing when the process's group cannot be found.
// When /proc/self/cgroup or the mount table cannot be read, `failed` and
// `failed_path` (where given) say which and why.
std::optional<CgroupDirs> find_cgroup_dirs(const platform::Os& os,
                                           platform::Source* failed = nullptr,
                                           std::string_view* failed_path = nullptr);

// A directory of this mount namespace as the seam reads it, relative to its
// root ("/sys/fs/cgroup/a" is "sys/fs/cgroup/a").
std::string_view seam_path(std::string_view path);

}  // namespace system_info_counters

// The control group's CPU controller: where its directory is, from
// /proc/self/cgroup and /proc/self/mountinfo, and the quota its files set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The directory of the process's CPU controller, as a path in this mount
// namespace ("/sys/fs/cgroup/cpu,cpuacct" or "/sys/fs/cgroup/user.slice").
struct CgroupCpuDir {
  int version;  // 1 or 2
  std::string path;
};

// Finds the directory from the texts of /proc/self/cgroup and
// /proc/self/mountinfo: the version-1 hierarchy whose controller list holds
// "cpu" when there is one (its "cpu.cfs_*" files hold the quota even when a
// unified hierarchy is mounted beside it), else the version-2 "0::" entry.
// The hierarchy's mount (type "cgroup" with the "cpu" option, or
// "cgroup2") must have a root that contains the process's cgroup path; the
// directory is the mount point joined with the path below that root.
// Mountinfo's octal escapes ("\040" for a blank) are decoded. Nothing when
// no hierarchy or mount matches.
std::optional<CgroupCpuDir> find_cgroup_cpu_dir(std::string_view self_cgroup,
                                                std::string_view mountinfo);

// The CPU quota of the process's control group in processors, rounded up:
// version 2 "cpu.max" ("150000 100000"; "max" for no limit), version 1
// "cpu.cfs_quota_us" and "cpu.cfs_period_us" (-1 for no limit). Nothing
// without a quota, with a period of 0, or when a file cannot be read.
std::optional<std::uint64_t> cgroup_cpu_quota(const Os& os);

}  // namespace platform

// How many processors there are and how many this process may use: physical
// cores from /proc/cpuinfo, logical processors from the affinity mask under
// the control group's CPU quota.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The sum over packages of the cores of each package, from the text of
// /proc/cpuinfo: every "physical id" (unsigned 32-bit) and "cpu cores" pair
// records the package's core count, a later pair of the same package
// replacing the earlier. Lines are split at ':' and their key and value
// trimmed; a line without ':' is skipped, and a value that is not an
// unsigned decimal ends the reading. 0 when no pair was seen (virtual
// machines and arm64 write none); the sum sticks at the largest 32-bit value.
std::uint32_t parse_physical_cores(std::string_view cpuinfo);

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

// The number of logical processors the process may use, at least 1: the
// processors of the calling thread's affinity mask (the online processors
// when the mask cannot be read), or, when the control group sets a CPU
// quota, the quota in processors rounded up if that is smaller. The quota is
// looked up once per seam and kept in its `memos().cpu_limit`: for the live
// seam, once per process.
std::uint32_t logical_core_count(const Os& os);

}  // namespace platform

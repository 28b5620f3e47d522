// The process's control groups: where a controller's directory is, from
// /proc/self/cgroup and /proc/self/mountinfo, and the CPU quota its files
// set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace platform {

// The process's group in one hierarchy, with paths in this mount namespace.
struct CgroupDir {
  int version = 0;          // 1 or 2
  std::string mount_point;  // where the hierarchy is mounted ("/sys/fs/cgroup/cpu,cpuacct")
  // The process's group as /proc/self/cgroup names it, relative to the
  // hierarchy's root ("/user.slice/app.scope").
  std::string group;
  // The group's directory: the mount point joined with the group's path
  // below the mount's root ("/sys/fs/cgroup/user.slice/app.scope").
  std::string path;
};

// Finds the group's directory for `controller` ("cpu", "cpuacct",
// "memory", "pids", ...) from the texts of /proc/self/cgroup and
// /proc/self/mountinfo: the version-1 hierarchy whose controller list holds
// `controller` when there is one (its files hold the figures even when a
// unified hierarchy is mounted beside it; co-mounted lists such as
// "cpu,cpuacct" hold each of their controllers), else the version-2 "0::"
// entry. The hierarchy's mount (type "cgroup" with `controller` among its
// options, or "cgroup2") must have a root that contains the process's group;
// the first such mount counts. Mountinfo's octal escapes ("\040" for a
// blank) are decoded. Nothing when no hierarchy or mount matches.
std::optional<CgroupDir> find_cgroup_dir(std::string_view self_cgroup, std::string_view mountinfo,
                                         std::string_view controller);

// Reads proc/self/cgroup and proc/self/mountinfo through `os` and finds the
// directory; nothing when a file cannot be read or nothing matches.
std::optional<CgroupDir> read_cgroup_dir(const Os& os, std::string_view controller);

// The directories from the group's own (`dir.path`) up to the hierarchy's
// mount point, one level at a time, the group's first: "/m/a/b", "/m/a",
// "/m" for the group "/a/b" of a hierarchy mounted at "/m". Levels above the
// mount's root are not visible in this namespace and are not listed. Just
// `dir.path` when it does not lie below the mount point.
std::vector<std::string> directories_to_root(const CgroupDir& dir);

// A CPU bandwidth limit: `quota` microseconds of processor time in every
// `period` microseconds.
struct CpuQuota {
  std::uint64_t quota = 0;
  std::uint64_t period = 0;
};

// The quota set in `directory` (a path in this mount namespace) of a
// hierarchy of `version`, through `os`: version 2 the first line of
// "cpu.max", version 1 "cpu.cfs_quota_us" and "cpu.cfs_period_us", read by
// the parsers of platform/cgroup_files.h. Nothing when a file cannot be read,
// does not parse or sets no limit.
std::optional<CpuQuota> read_cpu_quota(const Os& os, int version, std::string_view directory);

// The CPU limit of the process's control group in processors, rounded up:
// the smallest quota / period of the directories from the process's group
// up to the root of its CPU hierarchy (directories_to_root), as the kernel
// enforces each of them. A level whose files cannot be read, set no limit,
// have a period of 0 or give 0 processors sets no limit; the others still
// count. Nothing when no level sets a limit.
std::optional<std::uint64_t> cgroup_cpu_quota(const Os& os);

}  // namespace platform

/*
 * Finds the directories of the calling process's control group by joining two files:
 * proc/self/cgroup gives the group's path in each hierarchy, and proc/self/mountinfo tells where
 * those hierarchies are mounted. Each version 1 line is matched against the four controllers, and
 * its path goes to directory_in, which maps it onto a mount point. The unified line is only
 * remembered, and is resolved after the loop when no version 1 directory was found.
 */
#include "cgroup_dirs.h"

#include <array>
#include <string_view>

#include "platform/mounts.h"
#include "platform/text.h"

namespace system_info_counters {
namespace {

bool has_item(std::string_view list, std::string_view item) {
  while (!list.empty()) {
    if (platform::take_until(list, ',') == item) return true;
  }
  return false;
}

// The directory of the group at `cgroup_path` in the hierarchy mounted with
// type `type` (and, for version 1, the option `controller`), relative to the
// root; nothing when no mount holds it.
std::optional<std::string> directory_in(std::string_view mountinfo, std::string_view type,
                                        std::string_view controller,
                                        std::string_view cgroup_path) {
  while (!mountinfo.empty()) {
    std::optional<platform::MountinfoEntry> m =
        platform::parse_mountinfo_line(platform::take_line(mountinfo));
    if (!m || m->type != type) continue;
    if (!controller.empty() && !has_item(m->super_options, controller)) continue;
    // A root of "/" becomes empty here and so is a prefix of every path: with mount point
    // "/sys/fs/cgroup", the path "/a/b" gives "sys/fs/cgroup/a/b".
    std::string root = platform::decode_mount_escapes(m->root);
    while (!root.empty() && root.back() == '/') root.pop_back();
    if (!cgroup_path.starts_with(root)) continue;
    std::string_view rest = cgroup_path.substr(root.size());
    // The prefix must end where a path component ends: root "/a" holds "/a/b" but not "/ab", whose
    // rest is "b".
    if (!rest.empty() && rest.front() != '/') continue;
    std::string dir = platform::decode_mount_escapes(m->mount_point);
    std::string_view relative = dir;
    while (relative.starts_with('/')) relative.remove_prefix(1);
    std::string out(relative);
    while (rest.starts_with('/')) rest.remove_prefix(1);
    if (!rest.empty()) {
      if (!out.empty()) out.push_back('/');
      out.append(rest);
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::optional<CgroupDirs> find_cgroup_dirs(const platform::Os& os) {
  std::string self, mountinfo;
  if (!os.read_file("proc/self/cgroup", self) ||
      !os.read_file("proc/self/mountinfo", mountinfo)) {
    return std::nullopt;
  }
  static constexpr std::array<std::string_view, 4> kControllers = {"cpu", "cpuacct", "memory",
                                                                   "pids"};
  CgroupDirs v1{.version = 1, .path = {}, .cpu = {}, .cpuacct = {}, .memory = {}, .pids = {}};
  // Pointers into v1 in the order of kControllers, so that one index picks both a controller's
  // name and its field.
  std::array<std::optional<std::string>*, 4> slots = {&v1.cpu, &v1.cpuacct, &v1.memory, &v1.pids};
  std::optional<std::string_view> unified;
  std::string_view rest = self;
  while (!rest.empty()) {
    // "hierarchy-id:controller,list:/path"; the path may hold ':'.
    std::string_view line = platform::take_line(rest);
    std::string_view id = platform::take_until(line, ':');
    if (line.find(':') == std::string_view::npos) continue;
    std::string_view controllers = platform::take_until(line, ':');
    std::string_view path = line;
    if (id == "0" && controllers.empty()) {
      unified = path;
      continue;
    }
    for (std::size_t i = 0; i < kControllers.size(); ++i) {
      // One line may fill several slots, as "cpu,cpuacct" does. A filled slot is kept, while one
      // whose lookup found no mount may be tried again by a later line.
      if (*slots[i] || !has_item(controllers, kControllers[i])) continue;
      *slots[i] = directory_in(mountinfo, "cgroup", kControllers[i], path);
      if (*slots[i] && v1.path.empty()) v1.path = std::string(path);
    }
  }
  if (v1.cpu || v1.cpuacct || v1.memory || v1.pids) return v1;
  if (!unified) return std::nullopt;
  std::optional<std::string> dir = directory_in(mountinfo, "cgroup2", "", *unified);
  if (!dir) return std::nullopt;
  return CgroupDirs{.version = 2, .path = std::string(*unified), .cpu = dir, .cpuacct = dir,
                    .memory = dir, .pids = dir};
}

}  // namespace system_info_counters

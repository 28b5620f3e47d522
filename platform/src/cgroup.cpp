#include "platform/cgroup.h"

#include <cmath>

#include "platform/cgroup_files.h"
#include "platform/mounts.h"
#include "platform/text.h"

namespace platform {
namespace {

// True when the comma-separated `list` holds `item` exactly.
bool has_item(std::string_view list, std::string_view item) {
  while (!list.empty()) {
    if (take_until(list, ',') == item) return true;
  }
  return false;
}

// `path` below `root`: "/a/b" below "/a" is "/b", below "/" is "/a/b".
// Nothing when the cgroup lies outside the mounted part of the hierarchy.
std::optional<std::string_view> below(std::string_view path, std::string_view root) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  if (!path.starts_with(root)) return std::nullopt;
  std::string_view rest = path.substr(root.size());
  if (!rest.empty() && rest.front() != '/') return std::nullopt;
  return rest;
}

// The mount point and directory of the group `cgroup_path` in the first
// mount of the hierarchy that holds it.
std::optional<std::pair<std::string, std::string>> directory_in(std::string_view mountinfo,
                                                                 int version,
                                                                 std::string_view controller,
                                                                 std::string_view cgroup_path) {
  while (!mountinfo.empty()) {
    std::optional<MountinfoEntry> m = parse_mountinfo_line(take_line(mountinfo));
    if (!m) continue;
    bool hierarchy = version == 1 ? m->type == "cgroup" && has_item(m->super_options, controller)
                                  : m->type == "cgroup2";
    if (!hierarchy) continue;
    std::string root = decode_mount_escapes(m->root);
    std::optional<std::string_view> rest = below(cgroup_path, root);
    if (!rest) continue;
    std::string mount_point = decode_mount_escapes(m->mount_point);
    std::string dir = mount_point;
    while (!rest->empty() && rest->front() == '/') rest->remove_prefix(1);
    if (!rest->empty()) {
      if (dir.empty() || dir.back() != '/') dir.push_back('/');
      dir.append(*rest);
    }
    return std::pair{std::move(mount_point), std::move(dir)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<CgroupDir> find_cgroup_dir(std::string_view self_cgroup, std::string_view mountinfo,
                                         std::string_view controller) {
  // Lines "hierarchy-id:controller,list:/path"; the path may hold ':'.
  std::optional<std::string_view> v1, v2;
  while (!self_cgroup.empty()) {
    std::string_view line = take_line(self_cgroup);
    std::size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    std::string_view id = line.substr(0, first);
    std::string_view controllers = line.substr(first + 1, second - first - 1);
    std::string_view path = line.substr(second + 1);
    if (!v1 && !controller.empty() && has_item(controllers, controller)) v1 = path;
    if (!v2 && id == "0" && controllers.empty()) v2 = path;
  }
  for (auto [version, group] : {std::pair{1, v1}, std::pair{2, v2}}) {
    if (!group) continue;
    if (auto found = directory_in(mountinfo, version, controller, *group)) {
      return CgroupDir{version, std::move(found->first), std::string(*group),
                       std::move(found->second)};
    }
  }
  return std::nullopt;
}

std::optional<CgroupDir> read_cgroup_dir(const Os& os, std::string_view controller) {
  std::string cgroup, mountinfo;
  if (!os.read_file("proc/self/cgroup", cgroup) ||
      !os.read_file("proc/self/mountinfo", mountinfo)) {
    return std::nullopt;
  }
  return find_cgroup_dir(cgroup, mountinfo, controller);
}

std::vector<std::string> directories_to_root(const CgroupDir& dir) {
  auto trimmed = [](std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
  };
  std::string_view top = trimmed(dir.mount_point);
  std::string_view path = trimmed(dir.path);
  std::vector<std::string> levels{dir.path};
  // Below the mount point exactly when the path continues it with a '/'.
  if (path.size() <= top.size() || !path.starts_with(top) ||
      (top != "/" && path[top.size()] != '/')) {
    return levels;
  }
  for (;;) {
    std::string_view parent = trimmed(path.substr(0, path.rfind('/')));
    if (parent.size() <= top.size()) {
      levels.emplace_back(top);
      return levels;
    }
    levels.emplace_back(parent);
    path = parent;
  }
}

std::optional<CpuQuota> read_cpu_quota(const Os& os, int version, std::string_view directory) {
  // The seam reads paths relative to its root.
  while (!directory.empty() && directory.front() == '/') directory.remove_prefix(1);
  auto read = [&](std::string_view name, std::string& text) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return os.read_file(path, text);
  };
  std::string quota, period;
  if (version == 2) {
    if (!read("cpu.max", quota)) return std::nullopt;
    // The first line only: "150000 100000", or "max 100000" for no limit.
    std::string_view text = quota;
    std::optional<CpuMax> max = parse_cpu_max(take_line(text));
    if (!max || max->quota.unlimited) return std::nullopt;
    return CpuQuota{max->quota.value, max->period};
  }
  if (!read("cpu.cfs_quota_us", quota) || !read("cpu.cfs_period_us", period)) return std::nullopt;
  // The kernel writes -1 for no limit.
  std::optional<Limit> q = parse_cfs_quota(quota);
  std::optional<std::uint64_t> p = parse_cgroup_value(period);
  if (!q || q->unlimited || !p) return std::nullopt;
  return CpuQuota{q->value, *p};
}

std::optional<std::uint64_t> cgroup_cpu_quota(const Os& os) {
  std::optional<CgroupDir> dir = read_cgroup_dir(os, "cpu");
  if (!dir) return std::nullopt;
  // The kernel throttles a group by its own quota and by that of every
  // group above it, so the limit is the smallest on the way up. A level
  // without a readable quota sets none; the others still count.
  std::optional<std::uint64_t> smallest;
  for (const std::string& level : directories_to_root(*dir)) {
    std::optional<CpuQuota> q = read_cpu_quota(os, dir->version, level);
    if (!q || q->period == 0) continue;
    std::uint64_t limit =
        clamp_to_u64(std::ceil(static_cast<double>(q->quota) / static_cast<double>(q->period)));
    if (limit == 0) continue;
    if (!smallest || limit < *smallest) smallest = limit;
  }
  return smallest;
}

}  // namespace platform

#include "platform/cgroup.h"

#include <cmath>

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

std::optional<std::string> directory_in(std::string_view mountinfo, int version,
                                        std::string_view cgroup_path) {
  while (!mountinfo.empty()) {
    std::optional<MountinfoEntry> m = parse_mountinfo_line(take_line(mountinfo));
    if (!m) continue;
    bool hierarchy = version == 1 ? m->type == "cgroup" && has_item(m->super_options, "cpu")
                                  : m->type == "cgroup2";
    if (!hierarchy) continue;
    std::string root = decode_mount_escapes(m->root);
    std::optional<std::string_view> rest = below(cgroup_path, root);
    if (!rest) continue;
    std::string dir = decode_mount_escapes(m->mount_point);
    while (!rest->empty() && rest->front() == '/') rest->remove_prefix(1);
    if (!rest->empty()) {
      if (dir.empty() || dir.back() != '/') dir.push_back('/');
      dir.append(*rest);
    }
    return dir;
  }
  return std::nullopt;
}

// The first line of `text` split at blanks, empty pieces skipped.
std::pair<std::string_view, std::string_view> first_two_words(std::string_view text) {
  std::string_view line = take_line(text);
  std::string_view first = take_word(line);
  return {first, take_word(line)};
}

}  // namespace

std::optional<CgroupCpuDir> find_cgroup_cpu_dir(std::string_view self_cgroup,
                                                std::string_view mountinfo) {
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
    if (!v1 && has_item(controllers, "cpu")) v1 = path;
    if (!v2 && id == "0" && controllers.empty()) v2 = path;
  }
  if (v1) {
    if (std::optional<std::string> dir = directory_in(mountinfo, 1, *v1)) {
      return CgroupCpuDir{1, std::move(*dir)};
    }
  }
  if (v2) {
    if (std::optional<std::string> dir = directory_in(mountinfo, 2, *v2)) {
      return CgroupCpuDir{2, std::move(*dir)};
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> cgroup_cpu_quota(const Os& os) {
  std::string cgroup, mountinfo;
  if (!os.read_file("proc/self/cgroup", cgroup) ||
      !os.read_file("proc/self/mountinfo", mountinfo)) {
    return std::nullopt;
  }
  std::optional<CgroupCpuDir> dir = find_cgroup_cpu_dir(cgroup, mountinfo);
  if (!dir) return std::nullopt;

  // The seam reads paths relative to its root.
  std::string_view base = dir->path;
  while (!base.empty() && base.front() == '/') base.remove_prefix(1);
  std::string text;
  auto read = [&](std::string_view name) {
    std::string path(base);
    if (!path.empty()) path.push_back('/');
    path.append(name);
    return os.read_file(path, text);
  };

  std::optional<std::uint64_t> quota, period;
  if (dir->version == 2) {
    // "150000 100000", or "max 100000" without a limit.
    if (!read("cpu.max")) return std::nullopt;
    auto [q, p] = first_two_words(text);
    quota = parse_u64(q);
    period = parse_u64(p);
  } else {
    // The kernel writes -1 for no limit, which is no unsigned number.
    if (read("cpu.cfs_quota_us")) quota = parse_u64(trim(text));
    if (read("cpu.cfs_period_us")) period = parse_u64(trim(text));
  }
  if (!quota || !period || *period == 0) return std::nullopt;

  std::uint64_t limit =
      clamp_to_u64(std::ceil(static_cast<double>(*quota) / static_cast<double>(*period)));
  if (limit == 0) return std::nullopt;
  return limit;
}


}  // namespace platform

#include "platform/cpu_count.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/text.h"

namespace platform {
namespace {

// Splits off the text up to the next `separator`; `text` moves past it.
std::string_view take_until(std::string_view& text, char separator) {
  std::size_t at = text.find(separator);
  std::string_view piece = text.substr(0, at);
  text = at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
  return piece;
}

// True when the comma-separated `list` holds `item` exactly.
bool has_item(std::string_view list, std::string_view item) {
  while (!list.empty()) {
    if (take_until(list, ',') == item) return true;
  }
  return false;
}

constexpr bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Mountinfo writes a blank, tab, line feed and backslash in a path as "\040",
// "\011", "\012" and "\134".
std::string decode_octal_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && is_octal(text[i + 1]) &&
        is_octal(text[i + 2]) && is_octal(text[i + 3])) {
      out.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                      (text[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The fields of one /proc/self/mountinfo line that locate a hierarchy:
//   36 35 98:0 /root /mnt/point rw,noatime master:1 - cgroup cgroup rw,cpu
//   (1)(2) (3)  (4)     (5)       (6)      (7...)  sep (type) (source) (super options)
struct Mount {
  std::string_view root;
  std::string_view mount_point;
  std::string_view type;
  std::string_view super_options;
};

std::optional<Mount> parse_mount(std::string_view line) {
  std::string_view fields[6];
  for (std::string_view& field : fields) {
    if (line.empty()) return std::nullopt;
    field = take_until(line, ' ');
  }
  // Optional fields, as many as there are, end at a lone "-".
  while (!line.empty() && take_until(line, ' ') != "-") {
  }
  if (line.empty()) return std::nullopt;
  Mount m;
  m.root = fields[3];
  m.mount_point = fields[4];
  m.type = take_until(line, ' ');
  take_until(line, ' ');  // source
  m.super_options = take_until(line, ' ');
  return m;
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
    std::optional<Mount> m = parse_mount(take_line(mountinfo));
    if (!m) continue;
    bool hierarchy = version == 1 ? m->type == "cgroup" && has_item(m->super_options, "cpu")
                                  : m->type == "cgroup2";
    if (!hierarchy) continue;
    std::string root = decode_octal_escapes(m->root);
    std::optional<std::string_view> rest = below(cgroup_path, root);
    if (!rest) continue;
    std::string dir = decode_octal_escapes(m->mount_point);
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

// The CPU quota of the process's control group in processors, rounded up;
// nothing when there is none.
std::optional<std::uint64_t> cgroup_quota(const Os& os) {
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

  double processors = std::ceil(static_cast<double>(*quota) / static_cast<double>(*period));
  std::uint64_t limit = processors >= 18446744073709551616.0  // 2^64
                            ? UINT64_MAX
                            : static_cast<std::uint64_t>(processors);
  if (limit == 0) return std::nullopt;
  return limit;
}

// The processors the calling thread may run on, else the online ones.
std::uint32_t available_processors(const Os& os) {
  // glibc's cpu_set_t is the 1024-processor mask the kernel has taken since
  // its first affinity call.
  static_assert(sizeof(cpu_set_t) == 128);
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (os.sched_getaffinity(sizeof mask, &mask) == 0) {
    int count = CPU_COUNT(&mask);
    if (count > 0) return static_cast<std::uint32_t>(count);
  }
  long online = os.sysconf(_SC_NPROCESSORS_ONLN);
  if (online < 2) return 1;
  return static_cast<std::uint32_t>(std::min<long>(online, UINT32_MAX));
}

std::optional<std::uint32_t> cgroup_limit(const Os& os) {
  std::optional<std::uint64_t> quota = cgroup_quota(os);
  if (!quota) return std::nullopt;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*quota, available_processors(os)));
}

}  // namespace

std::uint32_t parse_physical_cores(std::string_view cpuinfo) {
  std::map<std::uint32_t, std::uint64_t> cores;  // package -> cores
  // Plain flags rather than optionals: g++ 12 misreads optionals reset in
  // a loop as possibly uninitialised.
  bool have_package = false, have_count = false;
  std::uint32_t package = 0;
  std::uint64_t count = 0;
  while (!cpuinfo.empty()) {
    std::string_view line = take_line(cpuinfo);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = trim(line.substr(0, colon));
    std::string_view rest = line.substr(colon + 1);
    std::string_view value = trim(rest.substr(0, rest.find(':')));
    std::optional<std::uint64_t> number;
    if (key == "physical id") {
      number = parse_u64(value);
      if (!number || *number > UINT32_MAX) break;
      package = static_cast<std::uint32_t>(*number);
      have_package = true;
    } else if (key == "cpu cores") {
      number = parse_u64(value);
      if (!number) break;
      count = *number;
      have_count = true;
    } else {
      continue;
    }
    if (have_package && have_count) {
      cores[package] = count;
      have_package = have_count = false;
    }
  }
  std::uint64_t sum = 0;
  for (const auto& [id, n] : cores) sum = saturating_add(sum, n);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX));
}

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

std::uint32_t logical_core_count(const Os& os) {
  std::optional<std::uint32_t> limit;
  if (&os == &live_os()) {
    // A container's quota rarely changes under a running process, and the
    // lookup reads three to four files: once per process is enough.
    static const std::optional<std::uint32_t> live_limit = cgroup_limit(os);
    limit = live_limit;
  } else {
    limit = cgroup_limit(os);
  }
  return limit ? *limit : available_processors(os);
}

}  // namespace platform

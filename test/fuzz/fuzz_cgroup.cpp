// The control group's CPU directory from /proc/self/cgroup and
// /proc/self/mountinfo (parts 0 and 1), and the quota read from that
// directory (its files from parts 2 and 3): a directory only under a
// hierarchy the mount table names, levels up to its mount point that each
// hold the next, and a quota of at least one processor.
#include <string>
#include <vector>

#include "fake_os.h"
#include "fuzz.h"
#include "platform/cgroup.h"

void fuzz::one_input(std::string_view input) {
  std::string_view cgroup = part(input, 0);
  std::string_view mountinfo = part(input, 1);
  std::optional<platform::CgroupDir> dir = platform::find_cgroup_dir(cgroup, mountinfo, "cpu");
  if (!dir) return;
  check(dir->group.size() <= cgroup.size());
  std::vector<std::string> levels = platform::directories_to_root(*dir);
  check(!levels.empty() && levels.front() == dir->path);
  for (std::size_t i = 1; i < levels.size(); ++i) {
    check(levels[i].size() < levels[i - 1].size() && levels[i - 1].starts_with(levels[i]));
  }
  check(dir->version == 1 || dir->version == 2);
  check(mountinfo.find(dir->version == 1 ? "cgroup" : "cgroup2") != std::string_view::npos);
  // A mount point's escapes only shorten it; the cgroup path adds its own
  // length and one '/'.
  check(dir->path.size() <= mountinfo.size() + cgroup.size() + 1);

  test::FakeOs os;
  os.files["proc/self/cgroup"] = std::string(cgroup);
  os.files["proc/self/mountinfo"] = std::string(mountinfo);
  std::string base = dir->path;
  while (!base.empty() && base.front() == '/') base.erase(0, 1);
  if (!base.empty()) base.push_back('/');
  os.files[base + "cpu.max"] = std::string(part(input, 2));
  os.files[base + "cpu.cfs_quota_us"] = std::string(part(input, 2));
  os.files[base + "cpu.cfs_period_us"] = std::string(part(input, 3));
  if (std::optional<std::uint64_t> quota = platform::cgroup_cpu_quota(os)) check(*quota >= 1);
  check(os.unset_calls.empty());
}

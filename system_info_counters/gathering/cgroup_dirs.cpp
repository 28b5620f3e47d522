/*
 * Finds the directories of the process's cpu, cpuacct, memory and pids control groups from two
 * proc files, and settles on one hierarchy version for all four. Both texts are read first, each
 * controller is then looked up in them, and lookups of the other version are dropped before the
 * displayed path is chosen.
 */
#include "cgroup_dirs.h"

#include <array>
#include <utility>

namespace system_info_counters {

// The result is a view into the argument, which must outlive it. "/" gives an empty path.
std::string_view seam_path(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  return path;
}

std::optional<CgroupDirs> find_cgroup_dirs(const platform::Os& os, platform::Source* failed,
                                           std::string_view* failed_path) {
  std::string self, mountinfo;
  for (auto [path, text] : {std::pair{"proc/self/cgroup", &self},
                            std::pair{"proc/self/mountinfo", &mountinfo}}) {
    if (os.read_file(path, *text)) continue;
    if (failed) *failed = platform::Source::unreadable_now();
    // The view refers to a string literal, so it stays valid after the return.
    if (failed_path) *failed_path = path;
    return std::nullopt;
  }
  static constexpr std::array<std::string_view, 4> kControllers = {"cpu", "cpuacct", "memory",
                                                                   "pids"};
  CgroupDirs dirs;
  // Same order as kControllers, as the loop pairs them by index.
  std::array<std::optional<platform::CgroupDir>*, 4> slots = {&dirs.cpu, &dirs.cpuacct,
                                                              &dirs.memory, &dirs.pids};
  bool any_v1 = false;
  for (std::size_t i = 0; i < kControllers.size(); ++i) {
    *slots[i] = platform::find_cgroup_dir(self, mountinfo, kControllers[i]);
    any_v1 |= *slots[i] && (*slots[i])->version == 1;
  }
  // With a version-1 hierarchy for any of the four, the figures are
  // version 1's; a unified hierarchy beside it holds none of them.
  int version = any_v1 ? 1 : 2;
  for (std::optional<platform::CgroupDir>* slot : slots) {
    // Dropping comes before the path is taken, so a discarded group never supplies it: with cpu on
    // version 2 and memory on version 1, cpu is reset and the path is memory's.
    if (*slot && (*slot)->version != version) slot->reset();
    if (*slot && dirs.path.empty()) dirs.path = (*slot)->group;
  }
  // Both files were readable here, so `failed` is left as the caller set it.
  if (!dirs.cpu && !dirs.cpuacct && !dirs.memory && !dirs.pids) return std::nullopt;
  dirs.version = version;
  return dirs;
}

}  // namespace system_info_counters

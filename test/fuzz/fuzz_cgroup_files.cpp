// The control-group files: each parser on the same text; "no limit" only
// from its word, a keyed value only from a line of its key.
#include "fuzz.h"
#include "platform/cgroup_files.h"

void fuzz::one_input(std::string_view input) {
  platform::parse_cgroup_value(input);
  check(!platform::parse_keyed_value(input, "oom_kill") ||
        input.find("oom_kill") != std::string_view::npos);
  if (auto l = platform::parse_cgroup_limit(input); l && l->unlimited) {
    check(input.find("max") != std::string_view::npos);
  }
  if (auto q = platform::parse_cpu_max(input); q && q->quota.unlimited) {
    check(input.find("max") != std::string_view::npos);
  }
  if (auto q = platform::parse_cfs_quota(input); q && q->unlimited) {
    check(input.find('-') != std::string_view::npos);
  }
  if (auto m = platform::parse_v1_memory_limit(input); m && !m->unlimited) {
    check(m->value < (std::uint64_t{1} << 62));
  }
}

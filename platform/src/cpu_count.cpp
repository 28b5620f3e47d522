#include "platform/cpu_count.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

#include "platform/cgroup.h"
#include "platform/text.h"

namespace platform {
namespace {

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

}  // namespace

std::uint32_t logical_core_count(const Os& os) {
  // A container's quota rarely changes under a running process, and the
  // lookup reads three to four files: once per seam is enough, which for
  // the live seam is once per process.
  const std::optional<std::uint32_t>& limit = os.memos().cpu_limit.get([&] {
    std::optional<std::uint32_t> lowered;
    if (std::optional<std::uint64_t> quota = cgroup_cpu_quota(os)) {
      lowered = static_cast<std::uint32_t>(std::min<std::uint64_t>(*quota, available_processors(os)));
    }
    return lowered;
  });
  return limit ? *limit : available_processors(os);
}

}  // namespace platform

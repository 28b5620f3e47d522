// The memory group: every line of /proc/meminfo, in bytes where the kernel
// writes kB.
#include "counters.h"
#include "platform/meminfo.h"

namespace system_info_counters {

MemoryCounters read_memory(const platform::Os& os, Failures& failures) {
  MemoryCounters m;
  std::string text;
  std::vector<platform::MeminfoLine> lines;
  failures.note("proc/meminfo", platform::read_meminfo(os, text, lines));
  m.entries.reserve(lines.size());
  for (const platform::MeminfoLine& line : lines) {
    double value = static_cast<double>(line.value);
    m.entries.emplace_back(std::string(line.key), line.kib ? value * 1024 : value);
  }
  return m;
}

MemoryCounters read_memory(Reading& r) { return read_memory(r.os, r.failures); }

}  // namespace system_info_counters

// The vmstat group: every line of /proc/vmstat.
#include "platform/vmstat.h"

#include "optional_source.h"
#include "vmstat.h"

namespace system_info_counters {

VmstatCounters read_vmstat(Reading& r) {
  VmstatCounters v;
  std::string text;
  std::vector<platform::VmstatLine> lines;
  platform::Source source = platform::read_vmstat(r.os, text, lines);
  note_unless_missing(r.failures, "proc/vmstat", source);
  // Returns the record empty after a failed read, so a partly filled list is not reported.
  if (!source.ok()) return v;
  v.entries.reserve(lines.size());
  for (const platform::VmstatLine& line : lines) {
    // The name is copied into a string of its own, so the entry outlives the local text.
    v.entries.emplace_back(std::string(line.name), static_cast<double>(line.value));
  }
  return v;
}

}  // namespace system_info_counters

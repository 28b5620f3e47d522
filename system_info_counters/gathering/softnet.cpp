// The softnet group: /proc/net/softnet_stat, a line per online processor.
#include "platform/softnet_stat.h"

#include "figures.h"
#include "optional_source.h"
#include "softnet.h"

namespace system_info_counters {

// Keeps three figures from each line. The record holds no processor number, so a row's position is
// its only link to a line of the file; skipping or reordering rows would lose it.
std::vector<SoftnetCounters> read_softnet(Reading& r) {
  std::vector<SoftnetCounters> out;
  std::string text;
  std::vector<platform::SoftnetStat> lines;
  note_unless_missing(r.failures, "proc/net/softnet_stat", platform::read_softnet_stat(r.os, text, lines));
  out.reserve(lines.size());
  for (const platform::SoftnetStat& s : lines) {
    out.push_back(SoftnetCounters{number(s.processed), number(s.dropped), number(s.time_squeezed)});
  }
  return out;
}

}  // namespace system_info_counters

// The softnet group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/net/softnet_stat, a line per online processor in the file's order.
struct SoftnetCounters {
  double processed = 0, dropped = 0, timesSqueezed = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("processed", &SoftnetCounters::processed),
                      field("dropped", &SoftnetCounters::dropped),
                      field("timesSqueezed", &SoftnetCounters::timesSqueezed)};
  }
};
std::vector<SoftnetCounters> read_softnet(Reading& r);

}  // namespace system_info_counters

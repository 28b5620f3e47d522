// The xfs group: the counters XFS keeps for each mounted file system, by
// its block device.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct XfsCounters {
  std::string device;  // "sda1"
  // The counts under names of their own (extentsAllocated, readCalls, ...),
  // each the stats file has a line for.
  Entries stats;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("device", &XfsCounters::device),
        field("stats", &XfsCounters::stats),
    };
  }
};

std::vector<XfsCounters> read_xfs(Reading& r);

}  // namespace system_info_counters

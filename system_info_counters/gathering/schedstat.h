// The schedstat group: /proc/schedstat's figures per processor, times in
// seconds. A kernel without schedstats (no /proc/schedstat) gives an empty
// list and no failure.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct SchedstatCounters {
  std::string cpu;
  double runningSeconds = 0, waitingSeconds = 0, timeslices = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    using S = SchedstatCounters;
    return std::tuple{field("cpu", &S::cpu), field("runningSeconds", &S::runningSeconds),
                      field("waitingSeconds", &S::waitingSeconds),
                      field("timeslices", &S::timeslices)};
  }
};

std::vector<SchedstatCounters> read_schedstat(Reading& r);

}  // namespace system_info_counters

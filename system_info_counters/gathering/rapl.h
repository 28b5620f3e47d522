// The rapl group: the energy counters of the processor's RAPL zones
// (sys/class/powercap). None on a machine without them; `joules` absent
// where energy_uj is for root only.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct RaplCounters {
  std::string zone;  // "intel-rapl:0"
  std::string name;  // "package-0", "core", "dram", ...
  std::optional<double> joules;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("zone", &RaplCounters::zone), field("name", &RaplCounters::name),
                      field("joules", &RaplCounters::joules)};
  }
};

std::vector<RaplCounters> read_rapl(Reading& r);

}  // namespace system_info_counters

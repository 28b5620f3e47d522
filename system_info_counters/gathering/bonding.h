// The bonding group: each bonding master and its slaves' link status.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// Filled by position in read_bonding: name first, then status.
struct BondingSlaveCounters {
  std::string slave;  // "eth0"
  // Passed on as the text that was read, not mapped to a number; absent when no status was
  // obtained, which is not the same as "down".
  std::optional<std::string> miiStatus;  // "up", "down", ...

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("slave", &BondingSlaveCounters::slave),
        field("miiStatus", &BondingSlaveCounters::miiStatus),
    };
  }
};

struct BondingCounters {
  std::string master;  // "bond0"
  // Owned by the master's record, so each slave is reported under its master.
  std::vector<BondingSlaveCounters> slaves;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("master", &BondingCounters::master),
        field("slaves", &BondingCounters::slaves),
    };
  }
};

// An empty result can mean no masters or a failed read; `r.failures` tells the two apart.
std::vector<BondingCounters> read_bonding(Reading& r);

}  // namespace system_info_counters

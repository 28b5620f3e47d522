// The entropy group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>
#include <tuple>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/sys/kernel/random/entropy_avail and poolsize, in bits.
struct EntropyCounters {
  std::optional<double> availableBits, poolSizeBits;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("availableBits", &EntropyCounters::availableBits),
                      field("poolSizeBits", &EntropyCounters::poolSizeBits)};
  }
};
EntropyCounters read_entropy(Reading& r);

}  // namespace system_info_counters

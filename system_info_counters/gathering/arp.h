// The arp group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/net/arp: the entries of each interface, in the order of the first.
struct ArpCounters {
  std::string device;
  double entries = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("device", &ArpCounters::device), field("entries", &ArpCounters::entries)};
  }
};
std::vector<ArpCounters> read_arp(Reading& r);

}  // namespace system_info_counters

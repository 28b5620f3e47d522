// The udp_queues group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>
#include <tuple>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/net/udp and udp6: the bytes queued on every socket, added up.
struct UdpQueuesCounters {
  std::optional<double> v4Tx, v4Rx, v6Tx, v6Rx;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = UdpQueuesCounters;
    return std::tuple{field("v4Tx", &C::v4Tx), field("v4Rx", &C::v4Rx), field("v6Tx", &C::v6Tx),
                      field("v6Rx", &C::v6Rx)};
  }
};
UdpQueuesCounters read_udp_queues(Reading& r);

}  // namespace system_info_counters

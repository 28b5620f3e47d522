// The fibrechannel group, for the node exporter's collector of that name:
// each Fibre Channel host adapter of sys/class/fc_host. A machine without
// Fibre Channel has none, and no failure.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// A host's attributes as the kernel writes them (absent where the driver
// has no such file), and the counters of its statistics/ directory under
// their file names, but for those the driver does not count.
struct FibrechannelCounters {
  std::string host;  // "host0"
  std::optional<std::string> speed, portState, portType, symbolicName, nodeName, portId, portName, fabricName,
      devLossTmo, supportedClasses, supportedSpeeds;
  Entries statistics;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = FibrechannelCounters;
    return std::tuple{
        field("host", &C::host),
        field("speed", &C::speed),
        field("portState", &C::portState),
        field("portType", &C::portType),
        field("symbolicName", &C::symbolicName),
        field("nodeName", &C::nodeName),
        field("portId", &C::portId),
        field("portName", &C::portName),
        field("fabricName", &C::fabricName),
        field("devLossTmo", &C::devLossTmo),
        field("supportedClasses", &C::supportedClasses),
        field("supportedSpeeds", &C::supportedSpeeds),
        field("statistics", &C::statistics),
    };
  }
};
std::vector<FibrechannelCounters> read_fibrechannel(Reading& r);

}  // namespace system_info_counters

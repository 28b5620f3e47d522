// The infiniband group: each InfiniBand adapter, its ports' state and rate,
// and their counters under the kernel's own names.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct InfinibandPortCounters {
  double port = 0;
  std::optional<double> stateId;  // "4: ACTIVE": 4
  std::optional<std::string> state;  // "ACTIVE"
  std::optional<double> physicalStateId;
  std::optional<std::string> physicalState;
  std::optional<double> rateBytesPerSecond;  // the signalling rate
  // The files of ports/<N>/counters/ and counters_ext/ by name, as written:
  // port_rcv_data and port_xmit_data count units of 4 octets.
  Entries counters;
  Entries countersExt;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("port", &InfinibandPortCounters::port),
        field("stateId", &InfinibandPortCounters::stateId),
        field("state", &InfinibandPortCounters::state),
        field("physicalStateId", &InfinibandPortCounters::physicalStateId),
        field("physicalState", &InfinibandPortCounters::physicalState),
        field("rateBytesPerSecond", &InfinibandPortCounters::rateBytesPerSecond),
        field("counters", &InfinibandPortCounters::counters),
        field("countersExt", &InfinibandPortCounters::countersExt),
    };
  }
};

struct InfinibandCounters {
  std::string device;  // "mlx5_0"
  std::optional<std::string> boardId, firmwareVersion, hcaType;
  std::vector<InfinibandPortCounters> ports;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("device", &InfinibandCounters::device),
        field("boardId", &InfinibandCounters::boardId),
        field("firmwareVersion", &InfinibandCounters::firmwareVersion),
        field("hcaType", &InfinibandCounters::hcaType),
        field("ports", &InfinibandCounters::ports),
    };
  }
};

std::vector<InfinibandCounters> read_infiniband(Reading& r);

}  // namespace system_info_counters

// The nvme group: each NVMe controller's model, serial number, firmware
// and state, as sys/class/nvme gives them.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct NvmeCounters {
  std::string device;  // "nvme0"
  std::optional<std::string> model, serial, firmwareRevision, state;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("device", &NvmeCounters::device),
        field("model", &NvmeCounters::model),
        field("serial", &NvmeCounters::serial),
        field("firmwareRevision", &NvmeCounters::firmwareRevision),
        field("state", &NvmeCounters::state),
    };
  }
};

std::vector<NvmeCounters> read_nvme(Reading& r);

}  // namespace system_info_counters

// The tapestats group: each SCSI tape drive's counters
// (sys/class/scsi_tape/st<N>/stats), times in seconds. None on a machine
// without tape drives; a figure whose file is missing or unreadable is
// absent.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct TapeCounters {
  std::string device;  // "st0"
  std::optional<double> ioNow, ioSeconds, otherIos, readBytes, reads, readSeconds, residuals,
      writtenBytes, writes, writeSeconds;

  using CountersRecord = void;
  static constexpr auto fields() {
    using T = TapeCounters;
    return std::tuple{
        field("device", &T::device),         field("ioNow", &T::ioNow),
        field("ioSeconds", &T::ioSeconds),   field("otherIos", &T::otherIos),
        field("readBytes", &T::readBytes),   field("reads", &T::reads),
        field("readSeconds", &T::readSeconds), field("residuals", &T::residuals),
        field("writtenBytes", &T::writtenBytes), field("writes", &T::writes),
        field("writeSeconds", &T::writeSeconds),
    };
  }
};

std::vector<TapeCounters> read_tapestats(Reading& r);

}  // namespace system_info_counters

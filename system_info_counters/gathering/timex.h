// The timex group: the kernel clock's adjustment state, adjtimex(2) asked
// with modes 0, in base units (seconds, hertz, a ratio).
#pragma once

#include <optional>
#include <tuple>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct TimexCounters {
  bool synchronised = false;  // adjtimex did not answer TIME_ERROR
  double offsetSeconds = 0, frequencyAdjustmentRatio = 1, maxErrorSeconds = 0,
         estimatedErrorSeconds = 0, status = 0, loopTimeConstant = 0, tickSeconds = 0,
         ppsFrequencyHertz = 0, ppsJitterSeconds = 0, ppsShiftSeconds = 0, ppsStabilityHertz = 0,
         ppsJitterCount = 0, ppsCalibrationCount = 0, ppsErrorCount = 0,
         ppsStabilityExceededCount = 0, taiOffsetSeconds = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    using T = TimexCounters;
    return std::tuple{
        field("synchronised", &T::synchronised),
        field("offsetSeconds", &T::offsetSeconds),
        field("frequencyAdjustmentRatio", &T::frequencyAdjustmentRatio),
        field("maxErrorSeconds", &T::maxErrorSeconds),
        field("estimatedErrorSeconds", &T::estimatedErrorSeconds),
        field("status", &T::status),
        field("loopTimeConstant", &T::loopTimeConstant),
        field("tickSeconds", &T::tickSeconds),
        field("ppsFrequencyHertz", &T::ppsFrequencyHertz),
        field("ppsJitterSeconds", &T::ppsJitterSeconds),
        field("ppsShiftSeconds", &T::ppsShiftSeconds),
        field("ppsStabilityHertz", &T::ppsStabilityHertz),
        field("ppsJitterCount", &T::ppsJitterCount),
        field("ppsCalibrationCount", &T::ppsCalibrationCount),
        field("ppsErrorCount", &T::ppsErrorCount),
        field("ppsStabilityExceededCount", &T::ppsStabilityExceededCount),
        field("taiOffsetSeconds", &T::taiOffsetSeconds),
    };
  }
};

// Nothing (null) when adjtimex fails, noted as a failed call.
std::optional<TimexCounters> read_timex(Reading& r);

}  // namespace system_info_counters

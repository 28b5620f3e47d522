/*
 * Asks the platform for the kernel clock's adjustment state and copies it into the timex record,
 * or notes the failed call and gives nothing.
 */
#include "timex.h"

#include <cerrno>

#include "platform/timex.h"

namespace system_info_counters {

std::optional<TimexCounters> read_timex(Reading& r) {
  std::optional<platform::ClockAdjustment> a = platform::read_timex(r.os);
  if (!a) {
    // errno is read straight after the failed call, before another call can overwrite it.
    r.failures.note_call("adjtimex", errno);
    return std::nullopt;
  }
  // Integers need an explicit cast: the braced initialiser below refuses an implicit conversion
  // from an integer variable to double as narrowing.
  auto d = [](std::int64_t n) { return static_cast<double>(n); };
  return TimexCounters{
      .synchronised = a->synchronised,
      .offsetSeconds = a->offset_seconds,
      .frequencyAdjustmentRatio = a->frequency_ratio,
      .maxErrorSeconds = a->maxerror_seconds,
      .estimatedErrorSeconds = a->esterror_seconds,
      .status = d(a->status),
      .loopTimeConstant = d(a->constant),
      .tickSeconds = a->tick_seconds,
      .ppsFrequencyHertz = a->pps_frequency_hertz,
      .ppsJitterSeconds = a->pps_jitter_seconds,
      .ppsShiftSeconds = a->pps_shift_seconds,
      .ppsStabilityHertz = a->pps_stability_hertz,
      .ppsJitterCount = d(a->pps_jitter_count),
      .ppsCalibrationCount = d(a->pps_calibration_count),
      .ppsErrorCount = d(a->pps_error_count),
      .ppsStabilityExceededCount = d(a->pps_stability_exceeded),
      .taiOffsetSeconds = a->tai_offset_seconds,
  };
}

}  // namespace system_info_counters

// The kernel clock's adjustment state (adjtimex(2) asked with modes 0): the
// offset and frequency the time discipline applies, its error bounds and the
// pulse-per-second figures, in base units.
#pragma once

#include <sys/timex.h>

#include <cstdint>
#include <optional>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct ClockAdjustment {
  // The state adjtimex returned: TIME_OK (0) ... TIME_ERROR (5), the clock
  // not synchronised.
  int state = 0;
  bool synchronised = false;        // state is not TIME_ERROR
  double offset_seconds = 0;        // `offset`: µs, or ns with STA_NANO
  double frequency_ratio = 1;       // 1 + `freq` (ppm scaled by 2^16) / 10^6
  double maxerror_seconds = 0;      // `maxerror`: µs
  double esterror_seconds = 0;      // `esterror`: µs
  std::int64_t status = 0;          // `status`: the STA_* bits
  std::int64_t constant = 0;        // `constant`: the loop's time constant
  double tick_seconds = 0;          // `tick`: µs between clock ticks
  double pps_frequency_hertz = 0;   // `ppsfreq`: ppm scaled by 2^16
  double pps_jitter_seconds = 0;    // `jitter`: µs, or ns with STA_NANO
  double pps_shift_seconds = 0;     // `shift`: the calibration interval, log2 s
  double pps_stability_hertz = 0;   // `stabil`: ppm scaled by 2^16
  std::int64_t pps_jitter_count = 0;         // `jitcnt`
  std::int64_t pps_calibration_count = 0;    // `calcnt`
  std::int64_t pps_error_count = 0;          // `errcnt`
  std::int64_t pps_stability_exceeded = 0;   // `stbcnt`
  double tai_offset_seconds = 0;    // `tai`: TAI less UTC, s
};

// The figures of one adjtimex answer: `state` its return value, `t` what it
// filled in.
ClockAdjustment parse_timex(const struct timex& t, int state);

// Asks adjtimex through `os` (modes 0). Nothing, errno telling
// why, when the call fails.
std::optional<ClockAdjustment> read_timex(const Os& os);

}  // namespace platform

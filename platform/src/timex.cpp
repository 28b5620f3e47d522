#include "platform/timex.h"

#include <cerrno>

namespace platform {
namespace {

constexpr double kMicro = 1e6;
constexpr double kNano = 1e9;
// Parts per million scaled by 2^16, as the kernel keeps frequencies.
constexpr double kScaledPpm = 65536.0 * 1e6;

}  // namespace

ClockAdjustment parse_timex(const struct timex& t, int state) {
  // STA_NANO says whether `offset` and `jitter` count nanoseconds or
  // microseconds; `maxerror`, `esterror` and `tick` are always
  // microseconds.
  double per_second = (t.status & STA_NANO) != 0 ? kNano : kMicro;
  ClockAdjustment a;
  a.state = state;
  a.synchronised = state != TIME_ERROR;
  a.offset_seconds = static_cast<double>(t.offset) / per_second;
  a.frequency_ratio = 1 + static_cast<double>(t.freq) / kScaledPpm;
  a.maxerror_seconds = static_cast<double>(t.maxerror) / kMicro;
  a.esterror_seconds = static_cast<double>(t.esterror) / kMicro;
  a.status = t.status;
  a.constant = t.constant;
  a.tick_seconds = static_cast<double>(t.tick) / kMicro;
  a.pps_frequency_hertz = static_cast<double>(t.ppsfreq) / kScaledPpm;
  a.pps_jitter_seconds = static_cast<double>(t.jitter) / per_second;
  a.pps_shift_seconds = static_cast<double>(t.shift);
  a.pps_stability_hertz = static_cast<double>(t.stabil) / kScaledPpm;
  a.pps_jitter_count = t.jitcnt;
  a.pps_calibration_count = t.calcnt;
  a.pps_error_count = t.errcnt;
  a.pps_stability_exceeded = t.stbcnt;
  a.tai_offset_seconds = static_cast<double>(t.tai);
  return a;
}

std::optional<ClockAdjustment> read_timex(const Os& os) {
  struct timex t {};
  t.modes = 0;
  int state = os.adjtimex(&t);
  if (state < 0) return std::nullopt;
  return parse_timex(t, state);
}

}  // namespace platform

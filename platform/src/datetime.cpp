#include "platform/datetime.h"

namespace platform {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// Floor division for a positive divisor.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

}  // namespace

// The day-count conversions are the civil_from_days / days_from_civil
// algorithms of H. Hinnant ("chrono-Compatible Low-Level Date Algorithms"):
// the year is shifted to start in March so that the leap day ends it, and
// the count runs in 400-year eras of 146,097 days.
std::optional<DateTime> from_unix_seconds(std::int64_t seconds, std::uint32_t nanosecond) {
  std::int64_t days = floor_div(seconds, kSecondsPerDay);
  if (days < -kCalendarDays || days >= kCalendarDays) return std::nullopt;

  std::int64_t z = days + 719'468;  // days from 0000-03-01
  std::int64_t era = floor_div(z, 146'097);
  std::int64_t doe = z - era * 146'097;                                  // [0, 146096]
  std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;  // [0, 399]
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);            // [0, 365]
  std::int64_t mp = (5 * doy + 2) / 153;                                 // [0, 11]

  DateTime t;
  t.day = static_cast<std::uint32_t>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
  t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
  t.seconds_of_day = static_cast<std::uint32_t>(seconds - days * kSecondsPerDay);
  t.nanosecond = nanosecond;
  return t;
}

std::int64_t days_since_epoch(const DateTime& t) {
  std::int64_t y = t.year - (t.month <= 2 ? 1 : 0);
  std::int64_t era = floor_div(y, 400);
  std::int64_t yoe = y - era * 400;                                     // [0, 399]
  std::int64_t m = t.month;
  std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + t.day - 1;  // [0, 365]
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;             // [0, 146096]
  return era * 146'097 + doe - 719'468;
}

std::int64_t unix_millis(const DateTime& t) {
  return days_since_epoch(t) * 86'400'000 + std::int64_t{t.seconds_of_day} * 1000 +
         t.nanosecond / 1'000'000;
}

}  // namespace platform

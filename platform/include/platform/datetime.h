// UTC calendar date-times in the proleptic Gregorian calendar.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct DateTime {
  std::int64_t year = 1970;
  std::uint32_t month = 1;           // 1 to 12
  std::uint32_t day = 1;             // 1 to 31
  std::uint32_t seconds_of_day = 0;  // 0 to 86,399
  std::uint32_t nanosecond = 0;      // 0 to 999,999,999

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The calendar covers the instants a JavaScript Date can hold: the days from
// -100,000,000 up to (not including) 100,000,000 around 1970-01-01.
inline constexpr std::int64_t kCalendarDays = 100'000'000;

// Seconds since 1970-01-01T00:00:00Z to a date-time. The day is the seconds
// divided by 86,400 rounded toward negative infinity, the seconds of the day
// the non-negative remainder. Nothing when the day is outside the calendar.
std::optional<DateTime> from_unix_seconds(std::int64_t seconds, std::uint32_t nanosecond = 0);

// Days from 1970-01-01 to the date of `t` (negative before it).
std::int64_t days_since_epoch(const DateTime& t);

// Milliseconds since the epoch: days × 86,400,000 + seconds of the day ×
// 1,000 + nanoseconds ÷ 1,000,000 (truncating), in integers.
std::int64_t unix_millis(const DateTime& t);

}  // namespace platform

// Seconds since the epoch (the input's first eight bytes) to a calendar
// date and back: the same instant, a real date, and nothing outside the
// calendar.
#include <cstdint>
#include <cstring>

#include "fuzz.h"
#include "platform/datetime.h"

void fuzz::one_input(std::string_view input) {
  std::int64_t seconds = 0;
  std::uint32_t nanosecond = 0;
  std::memcpy(&seconds, input.data(), std::min(input.size(), sizeof seconds));
  if (input.size() > sizeof seconds) {
    std::memcpy(&nanosecond, input.data() + sizeof seconds,
                std::min(input.size() - sizeof seconds, sizeof nanosecond));
    nanosecond %= 1'000'000'000;
  }
  std::optional<platform::DateTime> t = platform::from_unix_seconds(seconds, nanosecond);
  // The day, rounded toward negative infinity, must lie in the calendar.
  std::int64_t day = seconds / 86'400 - (seconds % 86'400 < 0 ? 1 : 0);
  check(t.has_value() == (day >= -platform::kCalendarDays && day < platform::kCalendarDays));
  if (!t) return;
  check(t->month >= 1 && t->month <= 12 && t->day >= 1 && t->day <= 31);
  check(t->seconds_of_day < 86'400 && t->nanosecond == nanosecond);
  check(platform::days_since_epoch(*t) == day);
  check(platform::days_since_epoch(*t) * 86'400 + t->seconds_of_day == seconds);
  check(platform::unix_millis(*t) == seconds * 1000 + nanosecond / 1'000'000);
  // The day after the last of a month is the first of the next.
  static constexpr std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = t->year % 4 == 0 && (t->year % 100 != 0 || t->year % 400 == 0);
  check(t->day <= kDays[t->month - 1] + (t->month == 2 && leap ? 1 : 0));
}

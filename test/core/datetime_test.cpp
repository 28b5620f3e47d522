/*
 * Checks the conversion from Unix seconds to calendar fields and back, with fixed dates, runs of
 * consecutive days and the limits of the range. from_unix_seconds returns an empty optional
 * outside that range, so the tests assert the result before they read it.
 */
#include <gtest/gtest.h>

#include "platform/datetime.h"

namespace {

using platform::DateTime;
using platform::from_unix_seconds;

TEST(DateTime, CalendarDates) {
  struct Case {
    std::int64_t seconds;
    DateTime expected;
  };
  // The fourth field is the second of the day: 22:13:20 is 22 * 3600 + 13 * 60 + 20 = 80,000.
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0}},
      {1'700'000'000, {2023, 11, 14, 80'000, 0}},  // 22:13:20
      {951'782'400, {2000, 2, 29, 0, 0}},          // leap day of a 400-year leap year
      {4'107'456'000, {2100, 2, 28, 0, 0}},        // 2100 is not a leap year
      {4'107'542'400, {2100, 3, 1, 0, 0}},
      {-1, {1969, 12, 31, 86'399, 0}},             // floor, not truncation
      {-86'400, {1969, 12, 31, 0, 0}},
      {-62'135'596'800, {1, 1, 1, 0, 0}},
      {-62'167'219'200, {0, 1, 1, 0, 0}},          // proleptic year 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto t = from_unix_seconds(c.seconds);
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, c.expected);
    EXPECT_EQ(platform::unix_millis(*t), c.seconds * 1000);
  }
}

TEST(DateTime, RoundTripsEveryDayAcrossEras) {
  // Days around the epoch and around a 400-year boundary, one by one.
  for (std::int64_t base : {std::int64_t{-800}, std::int64_t{-146'097 * 3 - 400}, std::int64_t{11'000}}) {
    for (std::int64_t d = base; d < base + 1600; ++d) {
      // The 5 extra seconds must not change the day number, for days before 1970 either.
      auto t = from_unix_seconds(d * 86'400 + 5);
      ASSERT_TRUE(t);
      ASSERT_EQ(platform::days_since_epoch(*t), d);
    }
  }
}

TEST(DateTime, RangeIsThatOfJavaScriptDates) {
  // The range is half open: the first second of day -days is accepted, the first second of day
  // +days is not.
  constexpr std::int64_t days = platform::kCalendarDays;
  EXPECT_TRUE(from_unix_seconds(-days * 86'400));
  EXPECT_FALSE(from_unix_seconds(-days * 86'400 - 1));
  EXPECT_TRUE(from_unix_seconds(days * 86'400 - 1));
  EXPECT_FALSE(from_unix_seconds(days * 86'400));
  EXPECT_FALSE(from_unix_seconds(INT64_MIN));
  EXPECT_FALSE(from_unix_seconds(INT64_MAX));
}

TEST(DateTime, MillisecondsTruncateNanoseconds) {
  auto t = from_unix_seconds(10, 999'999'999);
  ASSERT_TRUE(t);
  // 10 s and 999,999,999 ns give 10,999 ms; rounding would give 11,000.
  EXPECT_EQ(platform::unix_millis(*t), 10'999);
}

}  // namespace

#include "platform/stat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using platform::CpuTimes;

constexpr std::uint64_t kMax = UINT64_MAX;

std::array<std::uint64_t, 10> counters(const CpuTimes& t) {
  return {t.user, t.nice, t.system, t.idle, t.iowait,
          t.irq,  t.softirq, t.steal, t.guest, t.guest_nice};
}

TEST(ParseCpuTimes, Pieces) {
  struct Case {
    const char* what;
    std::string_view line;
    std::array<std::uint64_t, 10> expected;
  };
  const Case cases[] = {
      {"ten counters in proc(5) order", "cpu  1 2 3 4 5 6 7 8 9 10",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"four counters of an old kernel, the rest 0", "cpu 10 20 30 40",
       {10, 20, 30, 40, 0, 0, 0, 0, 0, 0}},
      {"runs of blanks and tabs", "cpu0\t11  12 \t13 14 15 16 17 18 19 20 ",
       {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"pieces after the tenth ignored", "cpu 1 2 3 4 5 6 7 8 9 10 11",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"largest counter", "cpu 18446744073709551615", {kMax, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"name only", "cpu", {}},
      // The kernel writes only digits, so nothing is checked: 1 * 10 + ('x' - '0').
      {"digits folded without validation", "cpu 1x 2", {82, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(counters(platform::parse_cpu_times(c.line)), c.expected);
  }
}

TEST(CpuUsage, Formula) {
  struct Case {
    const char* what;
    CpuTimes old_times, now_times;
    float expected;
  };
  // Field order: user, nice, system, idle, iowait, irq, softirq, steal,
  // guest, guest_nice.
  const Case cases[] = {
      {"busy share", {}, {1, 0, 0, 7}, 12.5f},
      {"0.4 percent", {}, {2, 0, 0, 498}, 0.4f},
      {"iowait is idle, steal and interrupts are busy", {}, {1, 1, 1, 1, 1, 1, 1, 1}, 75.0f},
      {"guest time counted once, not again in user", {}, {4, 0, 0, 4, 0, 0, 0, 0, 4, 0}, 50.0f},
      {"guest_nice counted once, not again in nice", {}, {0, 2, 0, 2, 0, 0, 0, 0, 0, 2}, 50.0f},
      {"guest above user floors user at 0", {5, 0, 0, 0, 0, 0, 0, 0, 10, 0},
       {25, 0, 0, 20, 0, 0, 0, 0, 30, 0}, 50.0f},
      {"a counter that went back adds nothing", {10, 0, 0, 0}, {5, 0, 0, 20}, 0.0f},
      {"no ticks passed", {10, 0, 0, 10}, {10, 0, 0, 10}, 0.0f},
      // The total shrank, so the divisor is 1 tick and 20 busy ticks give 2000.
      {"idle that went back caps at 100", {0, 0, 0, 100}, {20, 0, 0, 50}, 100.0f},
      // A wrapping sum would make the new total smaller than the old.
      {"totals saturate", {kMax - 20}, {kMax - 10, 0, 0, 20}, 50.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(platform::usage(c.old_times, c.now_times), c.expected);
  }
}

TEST(ParseStat, AggregateProcessorsAndBtime) {
  struct Case {
    const char* what;
    std::string_view text;
    std::optional<std::uint64_t> user;  // of the aggregate line, when there is one
    std::size_t processors;
    std::optional<std::uint64_t> btime;
  };
  const Case cases[] = {
      {"a kernel's file", "cpu  30 0 0 30\ncpu0 10 0 0 10\ncpu1 20 0 0 20\nintr 5 0 0\nctxt 9\n"
       "btime 1700000000\nprocesses 7\n", 30, 2, 1700000000},
      // Per-processor lines end at the first other line, even if "cpu" lines follow.
      {"processor lines end at another line", "cpu  1 0 0 1\ncpu0 1 0 0 1\nintr 5\ncpu2 1 1 1 1\n", 1, 1,
       std::nullopt},
      {"aggregate only", "cpu  1 0 0 1\nbtime 5\n", 1, 0, 5},
      {"btime right after the processors", "cpu  1 0 0 1\ncpu0 1 0 0 1\nbtime 6", 1, 1, 6},
      {"a processor line first", "cpu0 1 2 3 4\ncpu  1 2 3 4\nbtime 7\n", std::nullopt, 0, 7},
      {"a tab after cpu", "cpu\t1 2 3 4\ncpu0 1 2 3 4\n", std::nullopt, 0, std::nullopt},
      {"another line first", "intr 1\ncpu  1 2 3 4\ncpu0 1 2 3 4\n", std::nullopt, 0, std::nullopt},
      {"upper case", "CPU  1 2 3 4\ncpu0 1 2 3 4\n", std::nullopt, 0, std::nullopt},
      {"btime first", "btime 8\ncpu  1 2 3 4\n", std::nullopt, 0, 8},
      {"btime without a value is 0", "btime\n", std::nullopt, 0, 0},
      {"the first btime line counts", "btime 9\nbtime 10\n", std::nullopt, 0, 9},
      // The kernel writes only digits, so nothing is checked.
      {"btime folded without validation", "btime 1x", std::nullopt, 0, 82},
      {"btimes is a btime line too", "btimes 11\n", std::nullopt, 0, 11},
      {"empty", "", std::nullopt, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::StatFigures f = platform::parse_stat(c.text);
    ASSERT_EQ(f.total.has_value(), c.user.has_value());
    if (c.user) {
      EXPECT_EQ(f.total->user, *c.user);
    }
    EXPECT_EQ(f.processors, c.processors);
    EXPECT_EQ(f.btime, c.btime);
  }
}

}  // namespace

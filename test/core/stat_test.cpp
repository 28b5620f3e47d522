/*
 * Feeds literal /proc/stat texts to the parsers and compares the figures, so no fake machine is
 * needed. parse_cpu_times is tested first on single lines, then parse_stat on whole files, whose
 * result gives up its processor and softirq counts through times() and softirqs(). Two conventions
 * run through the tables: a counter missing from a cpu line is 0, while a line missing from the
 * file is an empty optional. Digits of the cpu and btime lines are folded unchecked, but a softirq
 * piece that is no number is left absent.
 */
#include "platform/stat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::CpuTimes;

// 2^64 - 1, twenty digits long: the largest value a counter can hold without wrapping.
constexpr std::uint64_t kMax = UINT64_MAX;

// Lays the named fields out in the order of the line, so that two swapped fields show as two wrong
// positions. The order here must stay that of the expected arrays.
std::array<std::uint64_t, 10> counters(const CpuTimes& t) {
  return {t.user, t.nice, t.system, t.idle, t.iowait,
          t.irq,  t.softirq, t.steal, t.guest, t.guest_nice};
}

// The first piece is skipped whatever processor it names. Since missing counters become 0, a
// caller can't tell an old kernel without steal time from a machine that had none.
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

// The aggregate line counts only as the very first line and only with a space after "cpu";
// processor lines are taken only straight after it. So a file that starts with cpu0, or with a tab
// after cpu, yields no processors at all. btime is found regardless, be it the first line or one
// after other lines.
TEST(ParseStat, AggregateProcessorsAndBtime) {
  struct Case {
    const char* what;
    std::string_view text;
    std::optional<std::uint64_t> user;  // of the aggregate line, when there is one
    std::vector<std::uint32_t> processors;  // their numbers
    std::optional<std::uint64_t> btime;
  };
  const Case cases[] = {
      {"a kernel's file", "cpu  30 0 0 30\ncpu0 10 0 0 10\ncpu1 20 0 0 20\nintr 5 0 0\nctxt 9\n"
       "btime 1700000000\nprocesses 7\n", 30, {0, 1}, 1700000000},
      // Per-processor lines end at the first other line, even if "cpu" lines follow.
      {"processor lines end at another line", "cpu  1 0 0 1\ncpu0 1 0 0 1\nintr 5\ncpu2 1 1 1 1\n", 1, {0},
       std::nullopt},
      {"aggregate only", "cpu  1 0 0 1\nbtime 5\n", 1, {}, 5},
      // Offline processors are not listed: numbers as the kernel gives them.
      {"numbers with a gap", "cpu  1 0 0 1\ncpu0 1 0 0 1\ncpu3 1 0 0 1\n", 1, {0, 3}, std::nullopt},
      {"a processor line without a number is left out",
       "cpu  1 0 0 1\ncpu0 1 0 0 1\ncpux 1 0 0 1\ncpu+1 1\ncpu2 1 0 0 1\n", 1, {0, 2}, std::nullopt},
      {"btime right after the processors", "cpu  1 0 0 1\ncpu0 1 0 0 1\nbtime 6", 1, {0}, 6},
      {"a processor line first", "cpu0 1 2 3 4\ncpu  1 2 3 4\nbtime 7\n", std::nullopt, {}, 7},
      {"a tab after cpu", "cpu\t1 2 3 4\ncpu0 1 2 3 4\n", std::nullopt, {}, std::nullopt},
      {"another line first", "intr 1\ncpu  1 2 3 4\ncpu0 1 2 3 4\n", std::nullopt, {}, std::nullopt},
      {"upper case", "CPU  1 2 3 4\ncpu0 1 2 3 4\n", std::nullopt, {}, std::nullopt},
      {"btime first", "btime 8\ncpu  1 2 3 4\n", std::nullopt, {}, 8},
      {"btime without a value is 0", "btime\n", std::nullopt, {}, 0},
      {"the first btime line counts", "btime 9\nbtime 10\n", std::nullopt, {}, 9},
      // The kernel writes only digits, so nothing is checked.
      {"btime folded without validation", "btime 1x", std::nullopt, {}, 82},
      {"btimes is a btime line too", "btimes 11\n", std::nullopt, {}, 11},
      {"empty", "", std::nullopt, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::StatFigures f = platform::parse_stat(c.text);
    // Must be an ASSERT: the next check reads through f.total, which may be empty.
    ASSERT_EQ(f.total.has_value(), c.user.has_value());
    if (c.user) {
      EXPECT_EQ(f.total->user, *c.user);
    }
    // Only the numbers are compared. The row with cpux and cpu+1 gives {0, 2}: a line with a bad
    // number is dropped, but it does not end the run of processor lines.
    std::vector<std::uint32_t> numbers;
    for (const platform::ProcessorLine& p : f.processors) numbers.push_back(p.cpu);
    EXPECT_EQ(numbers, c.processors);
    EXPECT_EQ(f.btime, c.btime);
  }
}

// Every counter of the three cpu lines has its own value within its line, and each other key has
// its own figure, so a value stored in the wrong field can't pass unnoticed. From the intr line
// only the first piece, the total 5000, is kept.
TEST(ParseStat, EveryCounterOfAKernelFile) {
  platform::StatFigures f = platform::parse_stat(
      "cpu  101 102 103 104 105 106 107 108 109 110\n"
      "cpu0 1 2 3 4 5 6 7 8 9 10\n"
      "cpu1 11 12 13 14 15 16 17 18 19 20\n"
      "intr 5000 7 0 0 3\n"
      "ctxt 6000\n"
      "btime 1700000000\n"
      "processes 7000\n"
      "procs_running 3\n"
      "procs_blocked 2\n"
      "softirq 8000 1 2 3\n");
  ASSERT_TRUE(f.total);
  EXPECT_EQ(counters(*f.total),
            (std::array<std::uint64_t, 10>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
  ASSERT_EQ(f.processors.size(), 2u);
  EXPECT_EQ(f.processors[0].cpu, 0u);
  EXPECT_EQ(counters(f.processors[0].times()),
            (std::array<std::uint64_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(f.processors[1].cpu, 1u);
  EXPECT_EQ(counters(f.processors[1].times()),
            (std::array<std::uint64_t, 10>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(f.intr, 5000u);
  EXPECT_EQ(f.ctxt, 6000u);
  EXPECT_EQ(f.btime, 1700000000u);
  EXPECT_EQ(f.processes, 7000u);
  EXPECT_EQ(f.procs_running, 3u);
  EXPECT_EQ(f.procs_blocked, 2u);
  // Parsed again into the same record, nothing of the first text is left.
  platform::parse_stat("btime 5\n", f);
  // The record is reused, so each figure must be reset even when the new text has no line for it;
  // otherwise the first file's counts would pass for current ones.
  EXPECT_FALSE(f.total || f.intr || f.ctxt || f.processes || f.procs_running || f.procs_blocked);
  EXPECT_TRUE(f.processors.empty());
  EXPECT_EQ(f.btime, 5u);

  // An old kernel's file: no procs_ lines, no steal or guest times.
  platform::StatFigures old = platform::parse_stat("cpu  1 2 3 4\nintr 9\nctxt 8\nbtime 7\n");
  EXPECT_EQ(old.intr, 9u);
  EXPECT_EQ(old.ctxt, 8u);
  EXPECT_FALSE(old.processes || old.procs_running || old.procs_blocked);
  // A key is the whole first piece.
  platform::StatFigures near = platform::parse_stat("ctxtx 1\nintr_x 2\nprocesses_ 3\n");
  // These keys differ from btime, which the table above shows is matched by its beginning alone,
  // so that "btimes 11" sets it.
  EXPECT_FALSE(near.ctxt || near.intr || near.processes);
}

// The softirq line: its total and one count per vector, in the kernel's
// order; a vector an older kernel lacks is absent.
TEST(ParseStat, SoftirqLine) {
  using u64 = std::optional<std::uint64_t>;
  using Vectors = std::array<u64, 10>;
  // An absent count. It is not the same as 0, which a vector that never ran reports.
  const u64 no;
  struct Case {
    const char* what;
    std::string text;
    bool has_line;
    u64 total;
    Vectors vectors;
  };
  // A count's position decides its vector, so a bad piece must keep its slot: in "10 1 -2 3" slot
  // 1 stays empty and the 3 lands in slot 2. The total is taken as written and never checked
  // against the sum, as the row with a total of 1 and ten vectors of 1 shows.
  const Case cases[] = {
      {"every vector", "cpu  1 2 3 4\nsoftirq 55 0 1 2 3 4 5 6 7 8 19\n", true, 55,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 19}},
      {"a kernel with fewer vectors", "cpu  1 2 3 4\nctxt 1\nsoftirq 9 4 5\n", true, 9,
       {4, 5, no, no, no, no, no, no, no, no}},
      {"pieces after the eleventh ignored",
       "cpu  1\nsoftirq 1 1 1 1 1 1 1 1 1 1 1 99\n", true, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"a piece that is no number", "cpu  1\nsoftirq 10 1 -2 3\n", true, 10,
       {1, no, 3, no, no, no, no, no, no, no}},
      {"the first line counts", "cpu  1\nsoftirq 1 2\nsoftirq 3 4\n", true, 1,
       {2, no, no, no, no, no, no, no, no, no}},
      {"no such line", "cpu  1\nsoftirqs 1 2\nintr 3\n", false, no, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::StatFigures f = platform::parse_stat(c.text);
    EXPECT_EQ(f.softirq.has_value(), c.has_line);
    // May be called without a softirq line; the total and all ten vectors are then absent.
    platform::SoftirqCounts counts = f.softirqs();
    EXPECT_EQ(counts.total, c.total);
    EXPECT_EQ(counts.vectors, c.vectors);
  }
  // A kernel's file from a desktop: the figures the file says.
  platform::StatFigures desktop = platform::parse_stat(
      "cpu  1 2 3 4 5 6 7 0 0 0\nintr 1 2\nctxt 3\nbtime 4\nprocesses 5\nprocs_running 1\n"
      "procs_blocked 0\nsoftirq 183433 0 21755 12 39 1137 231 21459 2263 6 136531\n");
  // The ten counts that follow add up to this total.
  EXPECT_EQ(desktop.softirqs().total, 183433u);
  // The last name goes with the last count, index 9, so the list of names and the array of vectors
  // must keep the same length and order. By the same pairing the 39 at index 3 belongs to net_rx.
  EXPECT_EQ(desktop.softirqs().vectors[platform::kSoftirqVectors.size() - 1], 136531u);
  EXPECT_EQ(platform::kSoftirqVectors[3], "net_rx");
}

}  // namespace

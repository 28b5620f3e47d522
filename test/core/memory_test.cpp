/*
 * Checks the way from the text of proc/meminfo to a memory record: first the list of lines, then
 * figures in bytes, then whole MiB with the usage in percent. The ParseCase tables go through
 * expect_figures, which demands the same result from the list and from the bare text, so the two
 * paths cannot drift apart. They cover the rules for a line and the estimate made when
 * MemAvailable is not there. The RecordCase texts are put into a FakeOs and read by
 * MemoryInfo::default_, which checks reading, rounding and the swap rules together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"
#include "platform/meminfo.h"
#include "system_info_core/memory.h"

namespace {

using system_info_core::memory::MemoryFigures;

// The list starts with a stale entry, so a parser that added to the list instead of replacing it
// would be noticed by the checks of its size and first key.
std::vector<platform::MeminfoLine> lines_of(std::string_view text) {
  std::vector<platform::MeminfoLine> lines{{"stale", 1, true}};
  platform::parse_meminfo(text, lines);
  return lines;
}

// The path through the list in one call. Unlike platform::parse_meminfo it returns figures in
// bytes, not lines.
MemoryFigures parse_meminfo(std::string_view text) {
  return system_info_core::memory::figures_of(lines_of(text));
}

// The figures of `text` by both paths: through the list of every line (as
// the counters read it) and straight from the text, parsing only the nine
// keys (as the facet reads it). Each must give `expected`.
void expect_figures(std::string_view text, const MemoryFigures& expected) {
  // The argument's type picks the overload of figures_of: a list of lines in the first call, the
  // text itself in the second.
  const MemoryFigures by_path[] = {parse_meminfo(text), system_info_core::memory::figures_of(text)};
  for (const MemoryFigures& got : by_path) {
    // Tells the paths apart by address, which works only because got is a reference into by_path;
    // a copy would be labelled "the nine keys" both times.
    SCOPED_TRACE(&got == &by_path[0] ? "every line" : "the nine keys");
    EXPECT_EQ(got.total, expected.total);
    EXPECT_EQ(got.available, expected.available);
    EXPECT_EQ(got.swap_total, expected.swap_total);
    EXPECT_EQ(got.swap_free, expected.swap_free);
  }
}
using system_info_core::memory::MemoryInfo;

// The unit "kB" in meminfo stands for 1024 bytes, so the expected figures are written as the
// file's number times this.
constexpr std::uint64_t KiB = 1024;

struct ParseCase {
  const char* what;
  std::string text;
  // In bytes, in the order total, available, swap total, swap free; 0 stands for a figure that was
  // not read.
  MemoryFigures expected;
};

TEST(ParseMeminfo, EveryLineInOrder) {
  std::vector<platform::MeminfoLine> lines = lines_of(
      "MemTotal:       16318480 kB\nHugePages_Total:       4\nbad line\nMemFree: n/a kB\n"
      "DirectMap4k:  +123 kB\nMemTotal: 7 kB\n");
  // Four of the six lines remain: "bad line" has no colon and the value of MemFree is no number.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].key, "MemTotal");
  EXPECT_EQ(lines[0].value, 16318480u);
  EXPECT_TRUE(lines[0].kib);
  EXPECT_EQ(lines[1].key, "HugePages_Total");
  EXPECT_EQ(lines[1].value, 4u);
  EXPECT_FALSE(lines[1].kib);  // a count, no unit
  EXPECT_EQ(lines[2].key, "DirectMap4k");
  EXPECT_EQ(lines[2].value, 123u);
  EXPECT_EQ(lines[3].value, 7u);  // a key seen twice is listed twice
  // The lookup takes the last line with the key, so 7 wins over 16318480.
  EXPECT_EQ(platform::meminfo_value(lines, "MemTotal"), 7u);
  // A skipped line leaves no value at all instead of 0, so a caller can tell "not read" from "none
  // free".
  EXPECT_EQ(platform::meminfo_value(lines, "MemFree"), std::nullopt);
}

TEST(MemoryFigures, LineRules) {
  constexpr std::uint64_t max = UINT64_MAX;
  // Apart from the empty text, each case gives MemAvailable, which keeps the estimate out of the
  // result. The limit follows from the unit: 2^54 - 1 KiB is 2^64 - 1024 bytes and fits, while
  // 2^54 KiB would be 2^64 bytes and is held at the largest value. A number without "kB" is still
  // multiplied by 1024. A byte that is not UTF-8 voids the whole text, even on a line whose key is
  // not used.
  const ParseCase cases[] = {
      {"kernel layout", "MemTotal:       16318480 kB\nMemAvailable:    9876543 kB\n"
                        "SwapTotal:       2097148 kB\nSwapFree:        2097100 kB\n",
       {16318480 * KiB, 9876543 * KiB, 2097148 * KiB, 2097100 * KiB}},
      {"no colon skips the line", "MemTotal 100 kB\nMemAvailable: 50 kB\n", {0, 50 * KiB, 0, 0}},
      {"one leading plus", "MemTotal: +100 kB\nMemAvailable: 1 kB\n", {100 * KiB, KiB, 0, 0}},
      {"two pluses skip", "MemTotal: ++100 kB\nMemAvailable: 1 kB\n", {0, KiB, 0, 0}},
      {"lone plus skips", "MemTotal: + kB\nMemAvailable: 1 kB\n", {0, KiB, 0, 0}},
      {"minus skips", "MemTotal: -100 kB\nMemAvailable: 1 kB\n", {0, KiB, 0, 0}},
      {"empty value skips", "MemTotal:\nMemAvailable: 1 kB\n", {0, KiB, 0, 0}},
      {"other character skips", "MemTotal: 12x4 kB\nMemAvailable: 1 kB\n", {0, KiB, 0, 0}},
      {"above 64 bits skips", "MemTotal: 18446744073709551616 kB\nMemAvailable: 1 kB\n",
       {0, KiB, 0, 0}},
      {"largest 64-bit value saturates", "MemTotal: 18446744073709551615 kB\nMemAvailable: 1\n",
       {max, KiB, 0, 0}},
      {"2^54 - 1 KiB still fits", "MemTotal: 18014398509481983 kB\nMemAvailable: 1\n",
       {18014398509481983ull * KiB, KiB, 0, 0}},
      {"2^54 KiB saturates", "MemTotal: 18014398509481984 kB\nMemAvailable: 1\n",
       {max, KiB, 0, 0}},
      {"a later line wins", "MemTotal: 100 kB\nMemAvailable: 1\nMemTotal: 200 kB\n",
       {200 * KiB, KiB, 0, 0}},
      {"a bad later line keeps the earlier", "MemTotal: 100 kB\nMemAvailable: 1\nMemTotal: x\n",
       {100 * KiB, KiB, 0, 0}},
      {"keys are case-sensitive", "memtotal: 100 kB\nMemAvailable: 1\n", {0, KiB, 0, 0}},
      {"value ends at a second colon", "MemTotal: 100:7 kB\nMemAvailable: 1\n",
       {100 * KiB, KiB, 0, 0}},
      {"tabs before the value", "MemTotal:\t\t100 kB\nMemAvailable: 1\n", {100 * KiB, KiB, 0, 0}},
      {"no final newline", "MemAvailable: 1\nMemTotal: 100", {100 * KiB, KiB, 0, 0}},
      {"not UTF-8", "MemTotal: 100 kB\nMemAvailable: 1\nName\xff: 1\n", {0, 0, 0, 0}},
      {"empty text", "", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_figures(c.text, c.expected);
  }
}

TEST(MemoryFigures, AvailableEstimateWithoutMemAvailable) {
  // The estimate is MemFree + Buffers + Cached + SReclaimable - Shmem; in the first case 1000000 +
  // 100000 + 500000 + 50000 - 20000 = 1630000 kB. The sum is limited before Shmem is taken off, so
  // the saturated case ends 1 KiB below the maximum, and 40 - 41 gives 0 instead of wrapping
  // around.
  const ParseCase cases[] = {
      {"sum less shared",
       "MemTotal: 4000000 kB\nMemFree: 1000000 kB\nBuffers: 100000 kB\nCached: 500000 kB\n"
       "SReclaimable: 50000 kB\nShmem: 20000 kB\n",
       {4000000 * KiB, 1630000 * KiB, 0, 0}},
      {"shared above the sum floors at 0",
       "MemTotal: 4000 kB\nMemFree: 10 kB\nBuffers: 10 kB\nCached: 10 kB\nSReclaimable: 10 kB\n"
       "Shmem: 41 kB\n",
       {4000 * KiB, 0, 0, 0}},
      {"the sum saturates",
       "MemFree: 18446744073709551615 kB\nBuffers: 18446744073709551615 kB\nShmem: 1 kB\n",
       {0, UINT64_MAX - KiB, 0, 0}},
      {"an unparsable MemAvailable counts as not read",
       "MemTotal: 4000 kB\nMemAvailable: n/a\nMemFree: 30 kB\nCached: 12 kB\n",
       {4000 * KiB, 42 * KiB, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_figures(c.text, c.expected);
  }
}

// The expected record, in whole MiB and percent. The swap fields are empty together when there is
// no swap to report.
struct RecordCase {
  const char* what;
  std::string meminfo;
  std::uint64_t total, used, free;
  float usage;
  std::optional<std::uint64_t> swap_total, swap_used, swap_free;
  std::optional<float> swap_usage;
};

// Holds the memory lines fixed and varies only swap, so the rows that use it share the same first
// four figures. MemFree is there but must not matter, because MemAvailable is given.
std::string memory(std::string swap_total, std::string swap_free) {
  return "MemTotal:       16318480 kB\nMemFree:         1234567 kB\n"
         "MemAvailable:    9876543 kB\nSwapTotal:       " +
         swap_total + " kB\nSwapFree:        " + swap_free + " kB\n";
}

TEST(MemoryInfo, Records) {
  // In the first row 16318480 kB is 15936 MiB and the 6441937 kB in use are 6290 MiB, so free is
  // 9646, though 9876543 kB available would round down to 9645. Usage comes from the rounded
  // figures: 6290 / 15936 is 39.47 %. With total below 1 MiB the divisor would be 0, so memory
  // gets a usage of 0 and swap gets no fields.
  const RecordCase cases[] = {
      {"free is total less used, not MiB of available", memory("2097148", "2097148"), 15936,
       6290, 9646, 39.47037887573242f, 2047, 0, 2047, 0.0f},
      {"swap in use", memory("4194300", "1048576"), 15936, 6290, 9646, 39.47037887573242f, 4095,
       3071, 1024, 74.993896484375f},
      {"swap under 1 MiB is no swap", memory("1020", "1020"), 15936, 6290, 9646,
       39.47037887573242f, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"exactly 1 MiB of swap, all used", memory("1024", "0"), 15936, 6290, 9646,
       39.47037887573242f, 1, 1, 0, 100.0f},
      {"memory under 1 MiB has no usage", "MemTotal: 1000 kB\nMemAvailable: 10 kB\n", 0, 0, 0,
       0.0f, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"more available than total is nothing in use",
       "MemTotal: 2048 kB\nMemAvailable: 4096 kB\nSwapTotal: 2048 kB\nSwapFree: 8192 kB\n", 2, 0,
       2, 0.0f, 2, 0, 2, 0.0f},
      {"no meminfo at all", "", 0, 0, 0, 0.0f, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os;
    // For the last row this makes a file that exists and is empty; the missing file has its own
    // test below.
    os.files["proc/meminfo"] = c.meminfo;
    MemoryInfo m = MemoryInfo::default_(os);
    EXPECT_EQ(m.total, c.total);
    EXPECT_EQ(m.used, c.used);
    EXPECT_EQ(m.free, c.free);
    // An exact comparison of floats: a change in the order of the operations or in their precision
    // can fail it.
    EXPECT_EQ(m.usage, c.usage);
    EXPECT_EQ(m.swapTotal, c.swap_total);
    EXPECT_EQ(m.swapUsed, c.swap_used);
    EXPECT_EQ(m.swapFree, c.swap_free);
    EXPECT_EQ(m.swapUsage, c.swap_usage);
  }
}

TEST(MemoryInfo, UsageIsSinglePrecision) {
  // 1 / 3 * 100 in single precision, not the double quotient.
  test::FakeOs os;
  os.files["proc/meminfo"] = "MemTotal: 3145728 kB\nMemAvailable: 2097152 kB\n";
  MemoryInfo m = MemoryInfo::default_(os);
  // 1024 of 3072 MiB are in use. The single-precision quotient times 100 lands one step above the
  // float nearest to 100 / 3, which is the value expected here.
  EXPECT_EQ(static_cast<double>(m.usage), 33.333335876464844);
}

TEST(MemoryInfo, MissingFileGivesZeros) {
  test::FakeOs os;  // the empty tree has no proc/meminfo
  MemoryInfo m = MemoryInfo::default_(os);
  EXPECT_EQ(m.total, 0u);
  EXPECT_EQ(m.used, 0u);
  EXPECT_EQ(m.free, 0u);
  EXPECT_EQ(m.usage, 0.0f);
  // Each operand asks whether the optional holds a value, not whether it is nonzero, so a swap
  // figure of 0 would fail this check as well.
  EXPECT_FALSE(m.swapTotal || m.swapUsed || m.swapFree || m.swapUsage);
}

TEST(MemoryInfo, ReadsFixtureTree) {
  test::FakeOs os(test::fixture("meminfo-old-kernel"));
  MemoryInfo m = MemoryInfo::default_(os);
  // MemFree + Buffers + Cached + SReclaimable - Shmem = 1630000 kB available.
  EXPECT_EQ(m.total, 3906u);
  // The difference is taken in KiB and rounded afterwards: 2370000 kB give 2314 MiB. Rounding both
  // sides first would give 3906 - 1591 = 2315.
  EXPECT_EQ(m.used, (4000000u - 1630000u) * 1024 >> 20);
  EXPECT_EQ(m.free, m.total - m.used);
  EXPECT_EQ(m.swapTotal, 1023u);
  EXPECT_EQ(m.swapUsed, 511u);
}

}  // namespace

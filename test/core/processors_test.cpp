/*
 * Turns texts in the form of proc/stat, proc/cpuinfo and the cpufreq files into processor figures
 * and compares them with tables of expected values. The first tests call the parsing and
 * arithmetic functions directly; the later ones drive ProcessorState through a fake system. Usage
 * comes from the difference between two counter readings, so those tests queue successive
 * proc/stat texts and set the clock before each refresh. The order of refreshes and clock steps is
 * therefore part of what they check.
 */
#include "platform/processors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "timed_os.h"

namespace {

using platform::CpuTimes;
using platform::ProcessorState;

// Serves both as the largest counter that can be parsed and as the value at which sums and
// conversions stop.
constexpr std::uint64_t kMax = UINT64_MAX;

// Lays the fields out in the order of the words on a cpu line, so an expected array reads like its
// input text.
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
  // The first word is skipped whatever processor it names, and counters the line lacks stay 0. In
  // the last case 'x' - '0' is 72, so "1x" becomes 10 + 72 = 82 and parsing goes on with the next
  // word.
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
  // The result is the growth of the busy counters over the growth of all, times 100. With every
  // counter from user to steal up by 1, idle and iowait take 2 of 8 ticks, which leaves 75. Guest
  // ticks are taken out of user first: user 5 with guest 10 counts as 0 + 10, user 25 with guest
  // 30 as 0 + 30, so 20 busy ticks of 40 give 50. In the saturating case the total stops at kMax
  // and grows by 20, of which 10 are busy.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Allows a few units in the last place, as a share such as 0.4 has no exact binary form.
    EXPECT_FLOAT_EQ(platform::cpu_usage(c.old_times, c.now_times), c.expected);
  }
}

// Builds a block with neither vendor_id nor model name, so vendor and brand can come only from the
// implementer and part codes. The blank line at its end lets blocks be joined with +.
std::string arm_block(std::string_view index, std::string_view implementer,
                      std::string_view part) {
  return "processor\t: " + std::string(index) +
         "\nBogoMIPS\t: 108.00\nFeatures\t: fp asimd evtstrm crc32 cpuid\n"
         "CPU implementer\t: " + std::string(implementer) +
         "\nCPU architecture: 8\nCPU variant\t: 0x0\nCPU part\t: " + std::string(part) +
         "\nCPU revision\t: 3\n\n";
}

TEST(ParseBrands, Blocks) {
  struct Case {
    const char* what;
    std::string cpuinfo;
    std::vector<std::pair<std::string, std::string>> expected;  // vendor, brand
  };
  // A block belongs to the processor its index names, not to its position in the text. With a list
  // of two, index 1 fills the second entry, while 7 and 18446744073709551615 lie past the end and
  // are dropped. The code 65 equals 0x41 in value, yet without the prefix it reads as 0, so no ARM
  // vendor is found and the model name is used.
  const Case cases[] = {
      {"each processor its own block",
       "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Chip Zero\n\n"
       "processor\t: 1\nvendor_id\t: AuthenticAMD\nmodel name\t: Chip One\n",
       {{"GenuineIntel", "Chip Zero"}, {"AuthenticAMD", "Chip One"}}},
      {"ARM codes name the design", arm_block("0", "0x41", "0xd08") + arm_block("1", "0x41", "0xd0c"),
       {{"ARM", "Cortex-A72"}, {"ARM", "Neoverse-N1"}}},
      {"licensee codes", arm_block("0", "0xc0", "0xac3") + arm_block("1", "0x51", "0xc00"),
       {{"Ampere", "Ampere-1"}, {"Qualcomm", "Falkor"}}},
      {"unknown part: the model name; unknown implementer without one: empty",
       "processor\t: 0\nmodel name\t: ARMv7 Processor rev 4 (v7l)\nBogoMIPS\t: 38.40\n"
       "CPU implementer\t: 0x41\nCPU part\t: 0xfff\n\n" +
           arm_block("1", "0x99", "0x001"),
       {{"ARM", "ARMv7 Processor rev 4 (v7l)"}, {"", ""}}},
      {"a code without 0x counts as 0",
       "processor\t: 0\nmodel name\t: Plain\nCPU implementer\t: 65\nCPU part\t: 0xd08\n", {{"", "Plain"}, {"", ""}}},
      {"no block with index 0",
       "processor\t: 1\nvendor_id\t: V\nmodel name\t: Only One\n"
       "processor\t: 7\nmodel name\t: Beyond the list\n"
       "processor\t: 18446744073709551615\nmodel name\t: Far beyond\n",
       {{"", ""}, {"V", "Only One"}}},
      {"one leading plus in the index", "processor\t: +0\nmodel name\t: Plus\n", {{"", "Plus"}, {"", ""}}},
      {"a block whose index does not parse is skipped whole",
       "processor\t: 0\nmodel name\t: Kept\nprocessor\t: zero\nmodel name\t: Lost\n",
       {{"", "Kept"}, {"", ""}}},
      {"the first block of an index counts",
       "processor\t: 0\nmodel name\t: First\nprocessor\t: 0\nmodel name\t: Second\n",
       {{"", "First"}, {"", ""}}},
      {"keys ignore ASCII case", "processor\t: 0\nVENDOR_ID\t: V\nModel Name\t: Mixed\n",
       {{"V", "Mixed"}, {"", ""}}},
      {"a complete block reads no further",
       "processor\t: 0\nvendor_id\t: V\nmodel name\t: Early\nmodel name\t: Late\n",
       {{"V", "Early"}, {"", ""}}},
      {"the value follows the last colon", "processor\t: 0\nmodel name\t: Maker: Chip\n",
       {{"", "Chip"}, {"", ""}}},
      {"empty text", "", {{"", ""}, {"", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The list length is fixed at two by the caller, not by the text: an entry without a block
    // stays in place with empty strings, so an index still matches its processor.
    std::vector<platform::ProcessorBrand> got = platform::parse_brands(c.cpuinfo, 2);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].vendor, c.expected[i].first) << "processor " << i;
      EXPECT_EQ(got[i].brand, c.expected[i].second) << "processor " << i;
    }
  }
}

TEST(ReadFrequency, ScalingFileThenCpuinfo) {
  struct Case {
    const char* what;
    std::optional<std::string> scaling_cur_freq;
    std::optional<std::string> cpuinfo;
    std::uint64_t expected;  // MHz
  };
  // Also given to cases that have a usable scaling file: there 2400 must win over the 2893 of this
  // line.
  const std::string mhz_line = "processor\t: 0\ncpu MHz\t\t: 2893.204\n";
  // The scaling file holds kHz, so 1999999 / 1000 gives 1999. If it is missing or does not parse,
  // the first cpuinfo line with a known key decides, whichever processor it belongs to. That
  // choice is final: when its value is unreadable the answer is 0, and a later bogomips line is
  // not tried. Fractions are cut, 99.5 to 99, and 1e30 is held at the largest 64-bit value.
  const Case cases[] = {
      {"kHz to MHz", "2400000\n", mhz_line, 2400},
      {"integer division", "1999999\n", std::nullopt, 1999},
      {"trimmed, one plus", " +2400000 \n", std::nullopt, 2400},
      {"first line of the file", "2400000\n1200000\n", std::nullopt, 2400},
      {"not a number: cpuinfo instead", "n/a\n", mhz_line, 2893},
      {"no cpufreq: the cpu MHz line", std::nullopt, mhz_line, 2893},
      {"arm64 boards: BogoMIPS", std::nullopt, "processor\t: 0\nBogoMIPS\t: 48.00\n", 48},
      {"PowerPC: clock, with MHz removed", std::nullopt, "processor\t: 0\nclock\t\t: 1200.000000MHz\n",
       1200},
      {"bogomips per cpu", std::nullopt, "bogomips per cpu: 99.5\n", 99},
      {"keys ignore ASCII case, MHz removed", std::nullopt, "CPU MHZ\t: 1500 MHz\n", 1500},
      {"the first matching line of the whole file",
       std::nullopt, "processor\t: 1\nbogomips\t: 50.00\nprocessor\t: 0\ncpu MHz\t\t: 2000.000\n", 50},
      {"cpu MHz needs its tab", std::nullopt, "cpu MHz: 100\nbogomips\t: 70\n", 70},
      {"an unreadable first match gives 0", std::nullopt, "cpu MHz\t\t: unknown\nbogomips\t: 70\n", 0},
      {"negative gives 0", std::nullopt, "cpu MHz\t\t: -5.5\n", 0},
      {"beyond 64 bits gives the largest value", std::nullopt, "cpu MHz\t\t: 1e30\n", kMax},
      {"no matching line", std::nullopt, "processor\t: 0\nmodel name\t: x\n", 0},
      {"nothing at all", std::nullopt, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os;
    // Leaving the file out of the overlay stands for a machine without cpufreq, which is a
    // different case from a file with unusable text.
    if (c.scaling_cur_freq) {
      os.files["sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq"] = *c.scaling_cur_freq;
    }
    std::optional<std::string_view> cpuinfo;
    // The view points into the cases table, which outlives the call. No cpuinfo at all is passed
    // as an empty optional.
    if (c.cpuinfo) cpuinfo = *c.cpuinfo;
    EXPECT_EQ(platform::read_frequency(os, 0, cpuinfo), c.expected);
  }
}

TEST(ProcessorState, ListFromPerProcessorLines) {
  test::FakeOs os;
  // Per-processor lines end at the first other line, even if "cpu" lines follow.
  os.files["proc/stat"] =
      "cpu  30 0 0 30\ncpu0 10 0 0 10\ncpu1 20 0 0 20\nintr 5 0 0\ncpu2 1 1 1 1\nctxt 9\n";
  // The blocks stand in reverse order, so a match by position would swap the two vendors and
  // brands.
  const std::string cpuinfo =
      "processor\t: 1\nvendor_id\t: V1\nmodel name\t: One\n\n"
      "processor\t: 0\nvendor_id\t: V0\nmodel name\t: Zero\n";
  ProcessorState state(os, cpuinfo);
  // With both flags false the names, vendors and brands are still filled in, while the frequency
  // stays absent.
  state.refresh(false, false);
  ASSERT_EQ(state.processors().size(), 2u);
  EXPECT_EQ(state.processors()[0].name, "cpu0");
  EXPECT_EQ(state.processors()[0].vendor, "V0");
  EXPECT_EQ(state.processors()[0].brand, "Zero");
  EXPECT_EQ(state.processors()[1].name, "cpu1");
  EXPECT_EQ(state.processors()[1].brand, "One");
  EXPECT_FALSE(state.processors()[0].frequency);
}

TEST(ProcessorState, FirstLineMustBeTheAggregate) {
  struct Case {
    const char* what;
    std::optional<std::string> stat;
  };
  const Case cases[] = {
      {"missing file", std::nullopt},
      {"empty file", ""},
      {"a processor line first", "cpu0 1 2 3 4\ncpu  1 2 3 4\n"},
      {"a tab after cpu", "cpu\t1 2 3 4\ncpu0 1 2 3 4\n"},
      {"another line first", "intr 1\ncpu  1 2 3 4\ncpu0 1 2 3 4\n"},
      {"upper case", "CPU  1 2 3 4\ncpu0 1 2 3 4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TimedOs os;
    // The first refresh gets the bad text and the second the good one. For the missing file
    // nothing is queued, so both refreshes find nothing and usage is 0 for that reason.
    if (c.stat) os.sequences["proc/stat"] = {*c.stat, "cpu  9 0 0 1\ncpu0 9 0 0 1\n"};
    ProcessorState state(os, std::nullopt);
    state.refresh(true, true);
    EXPECT_TRUE(state.processors().empty());
    // A later good reading is a first sample, not a comparison.
    os.advance({1, 0});
    state.refresh(true, true);
    // Compared with counters of zero, 9 busy ticks of 10 would show as 90, so 0 proves that the
    // rejected text left no sample behind.
    EXPECT_EQ(state.usage(), 0.0f);
  }
}

TEST(ProcessorState, CountersAreReadAtMost200MsApart) {
  struct Case {
    const char* what;
    struct timespec first, second;
    float expected;  // 0 when the second reading was skipped
  };
  // When the second reading counts, 1 busy tick of 8 gives 12.5. The cases across a second
  // boundary need seconds and nanoseconds taken together: from 5.9 s to 6.05 s the nanosecond part
  // falls although 150 ms have passed. A clock that went back is treated as too soon.
  const Case cases[] = {
      {"1 ns short", {100, 0}, {100, 199'999'999}, 0.0f},
      {"exactly 200 ms", {100, 0}, {100, 200'000'000}, 12.5f},
      {"150 ms across a second boundary", {5, 900'000'000}, {6, 50'000'000}, 0.0f},
      {"200 ms across a second boundary", {5, 900'000'000}, {6, 100'000'000}, 12.5f},
      {"a clock that went back", {10, 0}, {9, 0}, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TimedOs os;
    os.sequences["proc/stat"] = {"cpu  0 0 0 0\ncpu0 0 0 0 0\n", "cpu  1 0 0 7\ncpu0 1 0 0 7\n"};
    ProcessorState state(os, std::nullopt);
    // The clock has to be set before the refresh, which compares it with the time of the last
    // accepted reading.
    os.now = c.first;
    state.refresh(true, false);
    os.now = c.second;
    state.refresh(true, false);
    EXPECT_FLOAT_EQ(state.usage(), c.expected);
    // The processor is listed even when its counters were skipped, with a usage of 0.
    EXPECT_FLOAT_EQ(state.processors().at(0).usage, c.expected);
  }
}

TEST(ProcessorState, SkippedRefreshKeepsTheEarlierSample) {
  test::TimedOs os;
  os.sequences["proc/stat"] = {
      "cpu  0 0 0 0\n",  // t = 0: first sample
      "cpu  1 0 0 1\n",  // t = 150 ms: too soon, skipped
      "cpu  1 0 0 7\n",  // t = 200 ms: 200 ms after the first reading
      "intr 1\n",        // t = 1 s: unusable, nothing changes
  };
  ProcessorState state(os, std::nullopt);
  state.refresh(true, false);
  os.advance({0, 150'000'000});
  state.refresh(true, false);
  EXPECT_EQ(state.usage(), 0.0f);
  // Only 50 ms after the skipped refresh but 200 ms after the accepted one. Had the skipped
  // refresh moved the stored time, this one would be skipped as well and usage would stay at 0.
  os.advance({0, 50'000'000});
  state.refresh(true, false);
  // Against the first sample: 1 busy tick of 8. Against the skipped one it
  // would be 0 of 6.
  EXPECT_FLOAT_EQ(state.usage(), 12.5f);
  os.advance({1, 0});
  state.refresh(true, false);
  // An unusable text leaves the last usage standing instead of setting it back to 0.
  EXPECT_FLOAT_EQ(state.usage(), 12.5f);
}

}  // namespace

/*
 * Checks three readers of /proc/cpuinfo text: the brand of one processor, a clock in whole MHz,
 * and the number of cores summed over packages. Each test runs a table of texts, written in place
 * or built by arm_block and logical_cpus. The readers report failure by an empty string or 0, not
 * by an optional. Their key matching differs: brand and clock keys ignore ASCII case, while the
 * keys for the core count must match exactly.
 */
#include "platform/cpuinfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"
#include "platform/cpufreq.h"

namespace {

constexpr std::uint64_t kMax = UINT64_MAX;

// Builds a block that has CPU codes but no model name, so a brand can come only from the codes.
// The blank line at its end lets blocks be joined by plain concatenation.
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
    std::vector<std::string> expected;  // brands of processors 0 and 1
  };
  // An empty second brand means that processor 1 has no usable block. In the case without 0x,
  // decimal 65 equals 0x41, which together with part 0xd08 would name a Cortex-A72; since the code
  // counts as 0, the model name Plain is used instead.
  const Case cases[] = {
      {"each processor its own block",
       "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Chip Zero\n\n"
       "processor\t: 1\nvendor_id\t: AuthenticAMD\nmodel name\t: Chip One\n",
       {"Chip Zero", "Chip One"}},
      {"ARM codes name the design", arm_block("0", "0x41", "0xd08") + arm_block("1", "0x41", "0xd0c"),
       {"Cortex-A72", "Neoverse-N1"}},
      {"licensee codes", arm_block("0", "0xc0", "0xac3") + arm_block("1", "0x51", "0xc00"),
       {"Ampere-1", "Falkor"}},
      {"unknown part: the model name; unknown implementer without one: empty",
       "processor\t: 0\nmodel name\t: ARMv7 Processor rev 4 (v7l)\nBogoMIPS\t: 38.40\n"
       "CPU implementer\t: 0x41\nCPU part\t: 0xfff\n\n" +
           arm_block("1", "0x99", "0x001"),
       {"ARMv7 Processor rev 4 (v7l)", ""}},
      {"a code without 0x counts as 0",
       "processor\t: 0\nmodel name\t: Plain\nCPU implementer\t: 65\nCPU part\t: 0xd08\n", {"Plain", ""}},
      {"no block with index 0",
       "processor\t: 1\nvendor_id\t: V\nmodel name\t: Only One\n"
       "processor\t: 7\nmodel name\t: Beyond the list\n"
       "processor\t: 18446744073709551615\nmodel name\t: Far beyond\n",
       {"", "Only One"}},
      {"one leading plus in the index", "processor\t: +0\nmodel name\t: Plus\n", {"Plus", ""}},
      {"a block whose index does not parse is skipped whole",
       "processor\t: 0\nmodel name\t: Kept\nprocessor\t: zero\nmodel name\t: Lost\n",
       {"Kept", ""}},
      {"the first block of an index counts",
       "processor\t: 0\nmodel name\t: First\nprocessor\t: 0\nmodel name\t: Second\n",
       {"First", ""}},
      {"keys ignore ASCII case", "processor\t: 0\nVENDOR_ID\t: V\nModel Name\t: Mixed\n",
       {"Mixed", ""}},
      {"a complete block reads no further",
       "processor\t: 0\nvendor_id\t: V\nmodel name\t: Early\nmodel name\t: Late\n",
       {"Early", ""}},
      {"the value follows the last colon", "processor\t: 0\nmodel name\t: Maker: Chip\n",
       {"Chip", ""}},
      {"empty text", "", {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      // The argument is the processor number, not the position of its block: in the case without
      // index 0, the first block of the text belongs to processor 1.
      EXPECT_EQ(platform::parse_brand(c.cpuinfo, i), c.expected[i]) << "processor " << i;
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
  const std::string mhz_line = "processor\t: 0\ncpu MHz\t\t: 2893.204\n";
  // Fractions are cut off: 1999999 kHz gives 1999 and 2893.204 MHz gives 2893. The scaling file
  // wins as long as its first line parses. In the fallback the first line with an accepted key
  // decides, even if its value is unreadable or it belongs to another processor, which is why 50
  // beats the later 2000.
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
    if (c.scaling_cur_freq) {
      os.files["sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq"] = *c.scaling_cur_freq;
    }
    // An absent optional means there is no cpuinfo text at all. The view points into the string
    // held by the case, which outlives the call.
    std::optional<std::string_view> cpuinfo;
    if (c.cpuinfo) cpuinfo = *c.cpuinfo;
    EXPECT_EQ(platform::read_frequency(os, 0, cpuinfo), c.expected);
  }
}

// Builds the blocks of one package, with two logical processors to a core: for a count of 16, i /
// 2 gives core ids 0 to 7. Numbering starts at 0 in each call, so joined texts repeat processor
// numbers.
std::string logical_cpus(int count, int package, int cores) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "processor\t: " + std::to_string(i) + "\nmodel name\t: X\nphysical id\t: " +
            std::to_string(package) + "\nsiblings\t: 16\ncore id\t\t: " + std::to_string(i / 2) +
            "\ncpu cores\t: " + std::to_string(cores) + "\n\n";
  }
  return text;
}

TEST(ParsePhysicalCores, PairsPerPackage) {
  struct Case {
    const char* what;
    std::string cpuinfo;
    std::uint32_t expected;
  };
  // One core count is kept for each package and the counts are added, so 16 blocks that all say 8
  // cores give 8, and two such packages give 16. Where reading ends early, the pairs found so far
  // still count: package 0 gives its 8 and the later package 1 is lost. 4294967296 is 2^32, one
  // beyond the allowed package numbers.
  const Case cases[] = {
      {"one package of 8 cores, 16 logical processors", logical_cpus(16, 0, 8), 8},
      {"packages 0 and 1 of 8 cores", logical_cpus(8, 0, 8) + logical_cpus(8, 1, 8), 16},
      {"a later pair of a package replaces the earlier",
       "physical id\t: 0\ncpu cores\t: 4\nphysical id\t: 0\ncpu cores\t: 6\n", 6},
      {"either key may come first", "cpu cores\t: 4\nphysical id\t: 3\n", 4},
      {"a value that does not parse ends the reading",
       "physical id\t: 0\ncpu cores\t: 8\nphysical id\t: x\nphysical id\t: 1\ncpu cores\t: 8\n", 8},
      {"a package beyond 32 bits ends the reading",
       "physical id\t: 0\ncpu cores\t: 8\nphysical id\t: 4294967296\ncpu cores\t: 8\n", 8},
      {"one leading plus", "physical id\t: +1\ncpu cores\t: +2\n", 2},
      {"keys are exact", "Physical Id\t: 0\ncpu cores\t: 8\n", 0},
      {"the sum sticks at 32 bits",
       "physical id: 0\ncpu cores: 4294967295\nphysical id: 1\ncpu cores: 4294967295\n",
       UINT32_MAX},
      {"no physical id lines (virtual machines, arm64)", "processor\t: 0\ncpu cores\t: 4\n", 0},
      {"empty text", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::parse_physical_cores(c.cpuinfo), c.expected);
  }
}

}  // namespace

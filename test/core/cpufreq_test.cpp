/*
 * Checks how processor clocks are read from cpufreq files: first the parser that turns one file's
 * text into a kHz count, then read_cpufreq over fixture directories served by a fake OS. The tests
 * use a fixture as it stands or alter it through os.fail and os.files, which must happen before
 * the call. A figure that could not be read is nullopt, so it stays distinct from a clock of 0.
 */
#include "platform/cpufreq.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using std::nullopt;
using u64 = std::optional<std::uint64_t>;

TEST(CpufreqFrequency, Parse) {
  struct Case {
    const char* text;
    u64 expected;
  };
  // The last text is 2^64, one more than 64 bits hold: it is refused, neither wrapped to 0 nor
  // capped.
  const Case cases[] = {
      {"1200000\n", 1200000}, {" 400000 \n", 400000}, {"0", 0},
      {"<unknown>\n", nullopt}, {"-1\n", nullopt}, {"", nullopt},
      {"12 34\n", nullopt},   {"18446744073709551616", nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::parse_frequency_khz(c.text), c.expected) << c.text;
}

TEST(Cpufreq, LaptopPolicies) {
  test::FakeOs os(test::fixture("laptop-sensors"));
  std::vector<platform::CpuFrequency> cpus;
  ASSERT_TRUE(platform::read_cpufreq(os, cpus).ok());
  ASSERT_EQ(cpus.size(), 4u);
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    const platform::CpuFrequency& c = cpus[i];
    EXPECT_EQ(c.cpu, std::to_string(i));
    EXPECT_EQ(c.cpuinfo_max_khz, u64(4700000)) << i;
    EXPECT_EQ(c.cpuinfo_min_khz, u64(400000)) << i;
    // The figure differs for each processor, 1400000 for cpu2, so files read from the wrong
    // directory would show.
    EXPECT_EQ(c.scaling_cur_khz, u64(1200000 + 100000 * i)) << i;
    EXPECT_EQ(c.scaling_max_khz, u64(4700000)) << i;
    EXPECT_EQ(c.scaling_min_khz, u64(400000 + 1000 * i)) << i;
    EXPECT_EQ(c.scaling_driver, "intel_pstate");
    EXPECT_EQ(c.scaling_available_governors, (std::vector<std::string>{"performance", "powersave"}));
  }
  // cpuinfo_cur_freq only where root could read it.
  EXPECT_EQ(cpus[0].cpuinfo_cur_khz, u64(1234567));
  EXPECT_EQ(cpus[1].cpuinfo_cur_khz, nullopt);
  EXPECT_EQ(cpus[0].scaling_governor, "powersave");
  EXPECT_EQ(cpus[3].scaling_governor, "performance");
}

TEST(Cpufreq, MissingFilesAndProcessors) {
  {
    // A processor without cpufreq (offline, or no driver) is not listed;
    // a file that cannot be read leaves its figure absent.
    test::FakeOs os(test::fixture("laptop-sensors"));
    os.fail = "open sys/devices/system/cpu/cpu2/cpufreq";
    os.files["sys/devices/system/cpu/cpu1/cpufreq/scaling_cur_freq"] = "<unknown>\n";
    std::vector<platform::CpuFrequency> cpus;
    ASSERT_TRUE(platform::read_cpufreq(os, cpus).ok());
    ASSERT_EQ(cpus.size(), 3u);
    EXPECT_EQ(cpus[1].cpu, "1");
    EXPECT_EQ(cpus[1].scaling_cur_khz, nullopt);
    EXPECT_EQ(cpus[1].scaling_max_khz, u64(4700000));
    // A skipped processor leaves no gap: index 2 holds cpu 3. The position in the vector is
    // therefore no processor number, and callers must go by the cpu field.
    EXPECT_EQ(cpus[2].cpu, "3");
  }
  {
    // A cpufreq directory holding only the current clock: the rest absent.
    test::FakeOs os(test::fixture("x86-desktop"));
    std::vector<platform::CpuFrequency> cpus;
    ASSERT_TRUE(platform::read_cpufreq(os, cpus).ok());
    ASSERT_EQ(cpus.size(), 1u);
    EXPECT_TRUE(cpus[0].scaling_cur_khz.has_value());
    EXPECT_EQ(cpus[0].scaling_max_khz, nullopt);
    EXPECT_EQ(cpus[0].scaling_governor, nullopt);
    EXPECT_TRUE(cpus[0].scaling_available_governors.empty());
  }
  {
    test::FakeOs os;
    // One element is put in beforehand to show that a failed read also empties the caller's
    // vector.
    std::vector<platform::CpuFrequency> cpus(1);
    platform::Source source = platform::read_cpufreq(os, cpus);
    EXPECT_EQ(source.state, platform::Source::State::unreadable);
    EXPECT_EQ(source.error, ENOENT);
    EXPECT_TRUE(cpus.empty());
  }
}

}  // namespace

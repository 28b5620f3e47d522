#include "system_info_core/cpu.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "timed_os.h"

namespace {

using system_info_core::cpu::CpuInfo;

using platform::CpuTimes;

constexpr std::uint64_t kMax = UINT64_MAX;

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
    EXPECT_FLOAT_EQ(system_info_core::cpu::usage(c.old_times, c.now_times), c.expected);
  }
}

constexpr const char* kScalingCurFreq = "sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq";

// Two processors of one package with 4 cores, each field its own value.
constexpr const char* kCpuinfo =
    "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Model Zero\n"
    "cpu MHz\t\t: 2893.204\nphysical id\t: 0\ncpu cores\t: 4\n\n"
    "processor\t: 1\nvendor_id\t: GenuineIntel\nmodel name\t: Model One\n"
    "cpu MHz\t\t: 1234.000\nphysical id\t: 0\ncpu cores\t: 4\n\n";

std::string stat(std::string_view aggregate) {
  return "cpu  " + std::string(aggregate) + "\ncpu0 0 0 0 0\ncpu1 0 0 0 0\nintr 1\n";
}

TEST(CpuInfo, X86Desktop) {
  test::TimedOs os(test::fixture("x86-desktop"));
  os.set_affinity(12);
  CpuInfo info = CpuInfo::default_(os);
  EXPECT_EQ(info.modelName, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
  EXPECT_EQ(info.physicalCores, 6u);
  EXPECT_EQ(info.logicalCores, 12u);
  EXPECT_EQ(static_cast<double>(info.frequency), 3.5999999046325684);
  EXPECT_EQ(info.usage, 0.0f);  // the same counters twice
  // One read serves the brand and the core count; the clock is read once,
  // before the sleep; the counters twice.
  EXPECT_EQ(os.reads_of("proc/cpuinfo"), 1);
  EXPECT_EQ(os.reads_of(kScalingCurFreq), 1);
  EXPECT_EQ(os.reads_of("proc/stat"), 2);
}

TEST(CpuInfo, RaspberryPi4) {
  // arm64: codes instead of a model name, no cpufreq, no physical id lines.
  test::TimedOs os(test::fixture("raspberry-pi-4"));
  os.set_affinity(4);
  CpuInfo info = CpuInfo::default_(os);
  EXPECT_EQ(info.modelName, "Cortex-A72");
  EXPECT_EQ(info.frequency, 0.108f);  // BogoMIPS 108.00
  EXPECT_EQ(info.physicalCores, 4u);
  EXPECT_EQ(info.logicalCores, 4u);
}

TEST(CpuInfo, ArmServers) {
  // Cloud servers on 64-bit ARM, as their /proc/cpuinfo reads: codes
  // instead of a model name, no cpufreq in the virtual machine, no physical
  // id lines; the clock comes from BogoMIPS.
  struct Case {
    const char* fixture;
    const char* model;
    float frequency;
  };
  const Case cases[] = {
      {"aws-graviton2", "Neoverse-N1", 0.243f},  // m6g.large: BogoMIPS 243.75, whole MHz
      {"aws-graviton3", "Neoverse-V1", 2.1f},    // c7g.large: BogoMIPS 2100.00
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    test::TimedOs os(test::fixture(c.fixture));
    os.set_affinity(2);
    CpuInfo info = CpuInfo::default_(os);
    EXPECT_EQ(info.modelName, c.model);
    EXPECT_EQ(info.frequency, c.frequency);
    EXPECT_EQ(info.physicalCores, 2u);
    EXPECT_EQ(info.logicalCores, 2u);
    EXPECT_EQ(info.usage, 0.0f);  // the same counters twice
  }
}

TEST(CpuInfo, FrequencyInGigahertzSinglePrecision) {
  struct Case {
    const char* khz;
    double expected;
  };
  const Case cases[] = {
      {"2400000", 2.4000000953674316},
      {"3600000", 3.5999999046325684},
      {"1000000", 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.khz);
    test::TimedOs os;
    os.files["proc/stat"] = stat("1 0 0 1");
    os.files[kScalingCurFreq] = c.khz;
    EXPECT_EQ(static_cast<double>(CpuInfo::default_(os).frequency), c.expected);
  }
}

TEST(CpuInfo, UsageRoundedHalfAwayFromZero) {
  struct Case {
    const char* after;  // aggregate counters 200 ms after "0 0 0 0"
    float expected;
  };
  const Case cases[] = {
      {"1 0 0 7", 13.0f},    // 12.5
      {"5 0 0 3", 63.0f},    // 62.5
      {"3 0 0 5", 38.0f},    // 37.5
      {"2 0 0 498", 0.0f},   // 0.4
      {"0 0 0 0", 0.0f},     // nothing happened
      {"8 0 0 0", 100.0f},   // all busy
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    test::TimedOs os;
    os.sequences["proc/stat"] = {stat("0 0 0 0"), stat(c.after)};
    EXPECT_EQ(CpuInfo::default_(os).usage, c.expected);
  }
  // Idle went back by 50 ticks: the total shrank, the divisor is 1 tick and
  // the 20 busy ticks give 2000 percent before the cap.
  test::TimedOs os;
  os.sequences["proc/stat"] = {stat("0 0 0 100"), stat("20 0 0 50")};
  EXPECT_EQ(CpuInfo::default_(os).usage, 100.0f);
}

TEST(CpuInfo, EachCallMeasuresItsOwnInterval) {
  test::TimedOs os;
  os.sequences["proc/stat"] = {stat("0 0 0 0"), stat("1 0 0 7"), stat("1 0 0 7"),
                               stat("4 0 0 12")};
  EXPECT_EQ(CpuInfo::default_(os).usage, 13.0f);  // 1 of 8
  EXPECT_EQ(CpuInfo::default_(os).usage, 38.0f);  // 3 of 8
}

TEST(CpuInfo, ContainerQuotaLimitsLogicalNotPhysical) {
  test::TimedOs os(test::fixture("cgroup-v2-quota"));  // cpu.max 150000 100000
  os.files["proc/cpuinfo"] =
      "processor\t: 0\nmodel name\t: Host\nphysical id\t: 0\ncpu cores\t: 8\n\n"
      "processor\t: 1\nmodel name\t: Host\nphysical id\t: 0\ncpu cores\t: 8\n";
  os.files["proc/stat"] = stat("1 0 0 1");
  os.set_affinity(8);
  CpuInfo info = CpuInfo::default_(os);
  EXPECT_EQ(info.logicalCores, 2u);
  EXPECT_EQ(info.physicalCores, 8u);
}

TEST(CpuInfo, MissingSources) {
  struct Case {
    const char* what;
    bool have_stat, have_cpuinfo, have_scaling;
    std::string model;
    float frequency;
    std::uint32_t physical;
  };
  const Case cases[] = {
      {"everything", true, true, true, "Model Zero", 2.4f, 4},
      {"no cpufreq: the first cpu MHz line", true, true, false, "Model Zero", 2.893f, 4},
      {"no /proc/cpuinfo", true, false, true, "", 2.4f, 6},
      {"no /proc/cpuinfo, no cpufreq", true, false, false, "", 0.0f, 6},
      // No processor list, so no first processor to take a model or clock from.
      {"no /proc/stat", false, true, true, "", 0.0f, 4},
      {"nothing at all", false, false, false, "", 0.0f, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TimedOs os;
    os.set_affinity(6);
    if (c.have_stat) os.sequences["proc/stat"] = {stat("0 0 0 0"), stat("1 0 0 7")};
    if (c.have_cpuinfo) os.files["proc/cpuinfo"] = kCpuinfo;
    if (c.have_scaling) os.files[kScalingCurFreq] = "2400000\n";
    CpuInfo info = CpuInfo::default_(os);
    EXPECT_EQ(info.modelName, c.model);
    EXPECT_EQ(info.frequency, c.frequency);
    EXPECT_EQ(info.physicalCores, c.physical);
    EXPECT_EQ(info.logicalCores, 6u);
    EXPECT_EQ(info.usage, c.have_stat ? 13.0f : 0.0f);
  }
}

TEST(CpuInfo, SleepResumesWithTheRemainingTime) {
  test::TimedOs os;
  os.sequences["proc/stat"] = {stat("0 0 0 0"), stat("1 0 0 7")};
  std::vector<struct timespec> requests;
  os.nanosleep_fn = [&](const struct timespec* request, struct timespec* remain) {
    requests.push_back(*request);
    if (requests.size() == 1) {
      // A signal arrives 80 ms into the sleep.
      os.advance({0, 80'000'000});
      *remain = {0, 120'000'000};
      errno = EINTR;
      return -1;
    }
    os.advance(*request);
    return 0;
  };
  CpuInfo info = CpuInfo::default_(os);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].tv_sec, 0);
  EXPECT_EQ(requests[0].tv_nsec, 200'000'000);
  EXPECT_EQ(requests[1].tv_sec, 0);
  EXPECT_EQ(requests[1].tv_nsec, 120'000'000);
  // The full 200 ms passed, so the second sample was taken.
  EXPECT_EQ(info.usage, 13.0f);
}

TEST(CpuInfo, LiveMachine) {
  CpuInfo info = CpuInfo::default_();
  EXPECT_GE(info.logicalCores, 1u);
  EXPECT_GE(info.physicalCores, 1u);
  ASSERT_TRUE(info.usage);
  EXPECT_GE(*info.usage, 0.0f);
  EXPECT_LE(*info.usage, 100.0f);
  EXPECT_EQ(*info.usage, static_cast<float>(static_cast<int>(*info.usage)));
}

}  // namespace

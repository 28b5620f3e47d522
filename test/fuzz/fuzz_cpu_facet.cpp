// The processor facet over six files at once (the input's NUL-separated
// parts): /proc/stat, /proc/cpuinfo, the first processor's cpufreq clock,
// the control group's files and its quota. Whatever they hold, the usage is
// a percentage, there is at least one core and the clock is a number.
#include <cmath>
#include <string>

#include "fuzz.h"
#include "system_info_core/cpu.h"
#include "timed_os.h"

void fuzz::one_input(std::string_view input) {
  static constexpr const char* kFiles[] = {
      "proc/stat",          "proc/cpuinfo",        "sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq",
      "proc/self/cgroup",   "proc/self/mountinfo", "sys/fs/cgroup/cpu.max",
  };
  test::TimedOs os;
  for (std::size_t i = 0; i < std::size(kFiles); ++i) os.files[kFiles[i]] = std::string(part(input, i));
  auto c = system_info_core::cpu::CpuInfo::default_(os);
  check(c.usage && *c.usage >= 0.0f && *c.usage <= 100.0f);
  check(c.logicalCores >= 1 && c.physicalCores >= 1);
  check(!std::isnan(c.frequency) && c.frequency >= 0.0f);
}

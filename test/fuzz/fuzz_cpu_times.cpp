// Two "cpu" lines (the input's first two NUL-separated parts): the usage
// between them is a percentage whatever the counters, and nothing between a
// sample and itself.
#include <cmath>

#include "fuzz.h"
#include "platform/stat.h"
#include "system_info_core/cpu.h"

void fuzz::one_input(std::string_view input) {
  platform::CpuTimes a = platform::parse_cpu_times(part(input, 0));
  platform::CpuTimes b = platform::parse_cpu_times(part(input, 1));
  float usage = system_info_core::cpu::usage(a, b);
  check(!std::isnan(usage) && usage >= 0.0f && usage <= 100.0f);
  check(system_info_core::cpu::usage(a, a) == 0.0f);
}

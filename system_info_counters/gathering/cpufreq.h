// The cpufreq group: each processor's cpufreq clocks, in hertz. A machine
// without a cpufreq driver gives an empty list.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// A processor's clocks in hertz: `frequency*` from cpuinfo_*_freq (the
// hardware's; the current one readable by root only), `scaling*` from
// scaling_*_freq (the governor's).
struct CpufreqCounters {
  std::string cpu;
  std::optional<double> frequencyHertz, frequencyMaxHertz, frequencyMinHertz;
  std::optional<double> scalingFrequencyHertz, scalingFrequencyMaxHertz, scalingFrequencyMinHertz;
  std::optional<std::string> governor, driver;

  using CountersRecord = void;
  static constexpr auto fields() {
    using F = CpufreqCounters;
    return std::tuple{field("cpu", &F::cpu),
                      field("frequencyHertz", &F::frequencyHertz),
                      field("frequencyMaxHertz", &F::frequencyMaxHertz),
                      field("frequencyMinHertz", &F::frequencyMinHertz),
                      field("scalingFrequencyHertz", &F::scalingFrequencyHertz),
                      field("scalingFrequencyMaxHertz", &F::scalingFrequencyMaxHertz),
                      field("scalingFrequencyMinHertz", &F::scalingFrequencyMinHertz),
                      field("governor", &F::governor),
                      field("driver", &F::driver)};
  }
};

std::vector<CpufreqCounters> read_cpufreq(Reading& r);

}  // namespace system_info_counters

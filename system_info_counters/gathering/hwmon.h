// The hwmon group: the chips of sys/class/hwmon and their sensors, each
// figure in base units (degrees Celsius, volts, amperes, watts, joules,
// revolutions per minute, seconds). A machine without chips (no
// sys/class/hwmon) gives an empty list and no failure.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// One sensor file of a chip: `sensor` "temp1", `property` "input" ("" for
// "pwm1"), `value` in `unit` ("celsius", "volts", "amps", "watt", "joule",
// "rpm", "seconds", "ratio"; "" for a count, a state or a flag, as the
// kernel writes it). A "label" file gives `label` and no value.
struct HwmonSensorCounters {
  std::string sensor, type, property, unit;
  std::optional<double> value;
  std::optional<std::string> label;

  using CountersRecord = void;
  static constexpr auto fields() {
    using S = HwmonSensorCounters;
    return std::tuple{field("sensor", &S::sensor),     field("type", &S::type),
                      field("property", &S::property), field("unit", &S::unit),
                      field("value", &S::value),       field("label", &S::label)};
  }
};

struct HwmonChipCounters {
  std::string chip;                     // "platform_coretemp_0", stable across boots
  std::optional<std::string> chipName;  // its `name` file, cleaned
  std::vector<HwmonSensorCounters> sensors;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = HwmonChipCounters;
    return std::tuple{field("chip", &C::chip), field("chipName", &C::chipName),
                      field("sensors", &C::sensors)};
  }
};

std::vector<HwmonChipCounters> read_hwmon(Reading& r);

}  // namespace system_info_counters

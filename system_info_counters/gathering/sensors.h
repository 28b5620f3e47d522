// The hardware groups of sysfs and the scheduler's figures: hwmon,
// thermal_zone, cpufreq, powersupplyclass and schedstat. Each part holds
// the kernel's figures in base units (degrees Celsius, volts, amperes,
// watts, joules, hertz, seconds); a source the machine lacks (no
// sys/class/hwmon, a kernel without schedstats) leaves its group empty and
// notes nothing.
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

struct ThermalZoneCounters {
  std::string zone, type;
  double celsius = 0;
  std::optional<std::string> policy, mode;

  using CountersRecord = void;
  static constexpr auto fields() {
    using Z = ThermalZoneCounters;
    return std::tuple{field("zone", &Z::zone),     field("type", &Z::type),
                      field("celsius", &Z::celsius), field("policy", &Z::policy),
                      field("mode", &Z::mode)};
  }
};

struct CoolingDeviceCounters {
  std::string name, type;
  double curState = 0, maxState = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    using D = CoolingDeviceCounters;
    return std::tuple{field("name", &D::name), field("type", &D::type),
                      field("curState", &D::curState), field("maxState", &D::maxState)};
  }
};

struct ThermalCounters {
  std::vector<ThermalZoneCounters> zones;
  std::vector<CoolingDeviceCounters> coolingDevices;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("zones", &ThermalCounters::zones),
                      field("coolingDevices", &ThermalCounters::coolingDevices)};
  }
};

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

// A supply of sys/class/power_supply: `figures` under the kernel's
// attribute names, in its units (µA, µAh, µV, µW, µWh, tenths of a degree,
// percent, seconds), and its words.
struct PowerSupplyCounters {
  std::string name;
  Entries figures;
  std::optional<std::string> capacityLevel, chargeType, health, manufacturer, modelName,
      serialNumber, status, technology, type, usbType, scope;

  using CountersRecord = void;
  static constexpr auto fields() {
    using P = PowerSupplyCounters;
    return std::tuple{field("name", &P::name),
                      field("figures", &P::figures),
                      field("capacityLevel", &P::capacityLevel),
                      field("chargeType", &P::chargeType),
                      field("health", &P::health),
                      field("manufacturer", &P::manufacturer),
                      field("modelName", &P::modelName),
                      field("serialNumber", &P::serialNumber),
                      field("status", &P::status),
                      field("technology", &P::technology),
                      field("type", &P::type),
                      field("usbType", &P::usbType),
                      field("scope", &P::scope)};
  }
};

struct SchedstatCounters {
  std::string cpu;
  double runningSeconds = 0, waitingSeconds = 0, timeslices = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    using S = SchedstatCounters;
    return std::tuple{field("cpu", &S::cpu), field("runningSeconds", &S::runningSeconds),
                      field("waitingSeconds", &S::waitingSeconds),
                      field("timeslices", &S::timeslices)};
  }
};

std::vector<HwmonChipCounters> read_hwmon(Reading& r);
ThermalCounters read_thermal_zone(Reading& r);
std::vector<CpufreqCounters> read_cpufreq(Reading& r);
std::vector<PowerSupplyCounters> read_powersupplyclass(Reading& r);
std::vector<SchedstatCounters> read_schedstat(Reading& r);

}  // namespace system_info_counters

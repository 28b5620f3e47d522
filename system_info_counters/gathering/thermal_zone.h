// The thermal_zone group: the thermal zones and cooling devices of
// sys/class/thermal, temperatures in degrees Celsius. A machine without
// them gives empty lists and no failure.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// Filled by position in read_thermal_zone, so the order of the members is part of the contract:
// zone and type are both texts, and swapping them would still compile.
struct ThermalZoneCounters {
  std::string zone, type;
  double celsius = 0;
  // Absent and empty are different here: an optional without a value says that the zone gave no
  // such text.
  std::optional<std::string> policy, mode;

  using CountersRecord = void;
  static constexpr auto fields() {
    using Z = ThermalZoneCounters;
    return std::tuple{field("zone", &Z::zone),     field("type", &Z::type),
                      field("celsius", &Z::celsius), field("policy", &Z::policy),
                      field("mode", &Z::mode)};
  }
};

// Also filled by position: swapping curState and maxState would compile and exchange the two
// figures. Both are doubles, so the reader casts the platform's numbers.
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

ThermalCounters read_thermal_zone(Reading& r);

}  // namespace system_info_counters

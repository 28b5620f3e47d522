// The powersupplyclass group: the supplies of sys/class/power_supply. A
// machine without any gives an empty list and no failure.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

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

std::vector<PowerSupplyCounters> read_powersupplyclass(Reading& r);

}  // namespace system_info_counters

#include "hwmon.h"

#include <cerrno>
#include <string_view>

#include "platform/hwmon.h"

namespace system_info_counters {
namespace {

// The unit of a sensor file and how a figure in the kernel's unit becomes
// one in it (Documentation/hwmon/sysfs-interface.rst): multiplied by
// `factor`, or divided by `divisor` where that is not 0. Alarms, faults,
// beep masks, enables, types and the like are flags or counts, taken as
// written. Milli-units are multiplied by 0.001 and micro-units divided by a
// million, the node exporter's arithmetic, so that its figures and these
// agree to the last bit (3292 * 0.001 is not 3292 / 1000 in binary).
struct Unit {
  std::string_view name;
  double factor = 1;
  double divisor = 0;
};

Unit unit_of(std::string_view type, std::string_view property) {
  constexpr Unit kNone{"", 1, 0};
  bool flag = property == "alarm" || property.ends_with("_alarm") || property == "fault" ||
              property == "beep" || property == "enable" || property == "type";
  if (flag) return kNone;
  if (type == "in" || type == "cpu") return {"volts", 0.001};
  if (type == "temp") return {"celsius", 0.001};
  if (type == "curr") return {"amps", 0.001};
  if (type == "power") return property == "accuracy" ? kNone : Unit{"watt", 1, 1e6};
  if (type == "energy") return {"joule", 1, 1e6};
  if (type == "humidity") return {"ratio", 1e-5};  // milli-percent
  if (type == "update_interval") return {"seconds", 0.001};
  if (type == "fan" && (property == "input" || property == "min" || property == "max" ||
                        property == "target")) {
    return {"rpm", 1};
  }
  return kNone;
}

}  // namespace

std::vector<HwmonChipCounters> read_hwmon(Reading& r) {
  std::vector<platform::HwmonChip> chips;
  platform::Source source = platform::read_hwmon(r.os, chips);
  // A machine without the source has nothing to report: no failure.
  if (source.error != ENOENT) r.failures.note("sys/class/hwmon", source);
  std::vector<HwmonChipCounters> out;
  out.reserve(chips.size());
  for (platform::HwmonChip& chip : chips) {
    HwmonChipCounters c{std::move(chip.chip), std::move(chip.chip_name), {}};
    c.sensors.reserve(chip.attributes.size());
    for (platform::HwmonAttribute& a : chip.attributes) {
      HwmonSensorCounters s;
      s.sensor = std::move(a.sensor);
      s.type = std::move(a.type);
      s.property = std::move(a.property);
      if (s.property == "label") {
        s.label = std::move(a.label);
      } else if (a.value) {
        Unit unit = unit_of(s.type, s.property);
        s.unit = unit.name;
        s.value = unit.divisor != 0 ? *a.value / unit.divisor
                  : unit.factor != 1  ? *a.value * unit.factor
                                      : *a.value;
      } else {
        continue;  // not a figure
      }
      c.sensors.push_back(std::move(s));
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace system_info_counters

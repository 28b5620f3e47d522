/*
 * Builds the hardware groups from sysfs and the scheduler figures from proc, converting most
 * kernel units to base units on the way. The readers share one shape: a platform call fills local
 * vectors, its outcome goes through note_unless_absent, and the rows are then turned into records,
 * with strings moved out of the platform's structs. The outcome does not stop a reader, so
 * whatever rows the platform call left are still reported. Power supply figures are the exception
 * to the conversion and keep the kernel's units.
 */
#include "sensors.h"

#include <cerrno>
#include <string_view>

#include "platform/cpufreq.h"
#include "platform/hwmon.h"
#include "platform/power_supply.h"
#include "platform/schedstat.h"
#include "platform/thermal.h"

namespace system_info_counters {
namespace {

// A class directory the machine does not have is no failure: the group is
// empty.
void note_unless_absent(Failures& failures, std::string_view path, const platform::Source& source) {
  // Only an unreadable source with ENOENT is dropped here; another errno, such as EACCES, still
  // reaches note, as does a source in any other state.
  if (source.state == platform::Source::State::unreadable && source.error == ENOENT) return;
  failures.note(path, source);
}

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

// Picks the unit from the sensor's type first, then from its property where one type mixes kinds
// of figures. A pair it does not know gets an empty unit and is reported as the kernel wrote it.
Unit unit_of(std::string_view type, std::string_view property) {
  constexpr Unit kNone{"", 1, 0};
  bool flag = property == "alarm" || property.ends_with("_alarm") || property == "fault" ||
              property == "beep" || property == "enable" || property == "type";
  // This test has to come before the type tests: a temp sensor's alarm of 1 would otherwise be
  // scaled to 0.001 celsius.
  if (flag) return kNone;
  if (type == "in" || type == "cpu") return {"volts", 0.001};
  if (type == "temp") return {"celsius", 0.001};
  if (type == "curr") return {"amps", 0.001};
  // Microwatts are divided, so 45000000 becomes 45 watt; accuracy is not a power and passes
  // unscaled.
  if (type == "power") return property == "accuracy" ? kNone : Unit{"watt", 1, 1e6};
  if (type == "energy") return {"joule", 1, 1e6};
  // The factor takes milli-percent straight to a fraction of one: 45000 becomes 0.45.
  if (type == "humidity") return {"ratio", 1e-5};  // milli-percent
  if (type == "update_interval") return {"seconds", 0.001};
  // Only these fan files hold a speed. Others, such as a fan's divisor or pulse count, fall
  // through to no unit.
  if (type == "fan" && (property == "input" || property == "min" || property == "max" ||
                        property == "target")) {
    return {"rpm", 1};
  }
  return kNone;
}

double khz_to_hertz(std::uint64_t khz) { return static_cast<double>(khz) * 1000.0; }

}  // namespace

std::vector<HwmonChipCounters> read_hwmon(Reading& r) {
  std::vector<platform::HwmonChip> chips;
  note_unless_absent(r.failures, "sys/class/hwmon", platform::read_hwmon(r.os, chips));
  std::vector<HwmonChipCounters> out;
  out.reserve(chips.size());
  for (platform::HwmonChip& chip : chips) {
    // Only the two names are moved here; chip.attributes stays intact for the loop below. A chip
    // whose attributes are all skipped is still reported, with an empty sensor list.
    HwmonChipCounters c{std::move(chip.chip), std::move(chip.chip_name), {}};
    c.sensors.reserve(chip.attributes.size());
    for (platform::HwmonAttribute& a : chip.attributes) {
      HwmonSensorCounters s;
      s.sensor = std::move(a.sensor);
      s.type = std::move(a.type);
      s.property = std::move(a.property);
      // A label file carries text, so it is handled before the value test and leaves unit empty
      // and value absent.
      if (s.property == "label") {
        s.label = std::move(a.label);
      } else if (a.value) {
        Unit unit = unit_of(s.type, s.property);
        s.unit = unit.name;
        // A nonzero divisor wins over the factor. For temp1_input, 48500 has no divisor and is
        // multiplied by 0.001; with neither set, the figure passes through untouched.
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

ThermalCounters read_thermal_zone(Reading& r) {
  std::vector<platform::ThermalZone> zones;
  std::vector<platform::CoolingDevice> devices;
  // One call fills both vectors, so a single outcome stands for zones and cooling devices alike.
  note_unless_absent(r.failures, "sys/class/thermal", platform::read_thermal(r.os, zones, devices));
  ThermalCounters out;
  for (platform::ThermalZone& z : zones) {
    // Dividing by a double keeps the fraction: 48500 gives 48.5. Unlike the hwmon path this
    // divides by 1000 and does not multiply by 0.001, so the two can differ in the last bit.
    out.zones.push_back(ThermalZoneCounters{std::move(z.zone), std::move(z.type),
                                            z.temp_millicelsius / 1000.0, std::move(z.policy),
                                            std::move(z.mode)});
  }
  for (platform::CoolingDevice& d : devices) {
    out.coolingDevices.push_back(CoolingDeviceCounters{std::move(d.name), std::move(d.type),
                                                       static_cast<double>(d.cur_state),
                                                       static_cast<double>(d.max_state)});
  }
  return out;
}

std::vector<CpufreqCounters> read_cpufreq(Reading& r) {
  std::vector<platform::CpuFrequency> cpus;
  note_unless_absent(r.failures, "sys/devices/system/cpu", platform::read_cpufreq(r.os, cpus));
  std::vector<CpufreqCounters> out;
  out.reserve(cpus.size());
  // A clock the platform could not supply stays absent and is not turned into 0 Hz; 3600000 kHz
  // becomes 3.6e9.
  auto hertz = [](const std::optional<std::uint64_t>& khz) -> std::optional<double> {
    if (!khz) return std::nullopt;
    return khz_to_hertz(*khz);
  };
  for (platform::CpuFrequency& c : cpus) {
    out.push_back(CpufreqCounters{
        .cpu = std::move(c.cpu),
        .frequencyHertz = hertz(c.cpuinfo_cur_khz),
        .frequencyMaxHertz = hertz(c.cpuinfo_max_khz),
        .frequencyMinHertz = hertz(c.cpuinfo_min_khz),
        .scalingFrequencyHertz = hertz(c.scaling_cur_khz),
        .scalingFrequencyMaxHertz = hertz(c.scaling_max_khz),
        .scalingFrequencyMinHertz = hertz(c.scaling_min_khz),
        .governor = std::move(c.scaling_governor),
        .driver = std::move(c.scaling_driver),
    });
  }
  return out;
}

std::vector<PowerSupplyCounters> read_powersupplyclass(Reading& r) {
  std::vector<platform::PowerSupply> supplies;
  note_unless_absent(r.failures, "sys/class/power_supply",
                     platform::read_power_supplies(r.os, supplies));
  std::vector<PowerSupplyCounters> out;
  out.reserve(supplies.size());
  for (platform::PowerSupply& s : supplies) {
    PowerSupplyCounters p;
    p.name = std::move(s.name);
    // Numeric attributes are open-ended: each one is passed on under its own name, unscaled, so a
    // new one needs no change here.
    for (const auto& [name, value] : s.numbers) {
      p.figures.entries.emplace_back(std::string(name), static_cast<double>(value));
    }
    for (auto& [name, text] : s.texts) {
      // Text attributes are a closed list, in contrast to the numbers. Reporting another one takes
      // a branch here as well as a member and a field in PowerSupplyCounters.
      std::optional<std::string>* slot = name == "capacity_level" ? &p.capacityLevel
                                         : name == "charge_type"  ? &p.chargeType
                                         : name == "health"       ? &p.health
                                         : name == "manufacturer" ? &p.manufacturer
                                         : name == "model_name"   ? &p.modelName
                                         : name == "serial_number" ? &p.serialNumber
                                         : name == "status"       ? &p.status
                                         : name == "technology"   ? &p.technology
                                         : name == "type"         ? &p.type
                                         : name == "usb_type"     ? &p.usbType
                                         : name == "scope"        ? &p.scope
                                                                  : nullptr;
      // A name outside the list leaves slot null, and its text is dropped without a failure being
      // noted.
      if (slot != nullptr) *slot = std::move(text);
    }
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<SchedstatCounters> read_schedstat(Reading& r) {
  std::vector<platform::CpuSchedstat> cpus;
  note_unless_absent(r.failures, "proc/schedstat", platform::read_schedstat(r.os, cpus));
  std::vector<SchedstatCounters> out;
  out.reserve(cpus.size());
  for (const platform::CpuSchedstat& c : cpus) {
    // Both times are converted to double before the division, so part seconds survive: 1500000000
    // ns gives 1.5.
    out.push_back(SchedstatCounters{std::to_string(c.cpu), static_cast<double>(c.running_ns) / 1e9,
                                    static_cast<double>(c.waiting_ns) / 1e9,
                                    static_cast<double>(c.timeslices)});
  }
  return out;
}

}  // namespace system_info_counters

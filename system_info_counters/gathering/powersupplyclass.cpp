/*
 * Converts each power supply found under sysfs into a record holding a name, a list of numeric
 * figures and a fixed set of optional words. Numbers pass through under whatever names they arrive
 * with, while words are matched by name to a member. A new numeric attribute therefore needs no
 * change here, but a new word needs both a member and a branch in the match.
 */
#include "powersupplyclass.h"

#include <cerrno>

#include "platform/power_supply.h"

namespace system_info_counters {
std::vector<PowerSupplyCounters> read_powersupplyclass(Reading& r) {
  std::vector<platform::PowerSupply> supplies;
  platform::Source source = platform::read_power_supplies(r.os, supplies);
  // A machine without the source has nothing to report: no failure.
  if (source.error != ENOENT) r.failures.note("sys/class/power_supply", source);
  std::vector<PowerSupplyCounters> out;
  out.reserve(supplies.size());
  for (platform::PowerSupply& s : supplies) {
    PowerSupplyCounters p;
    p.name = std::move(s.name);
    for (const auto& [name, value] : s.numbers) {
      // Figures are stored as doubles, so an integer beyond 2^53 may be rounded.
      p.figures.entries.emplace_back(std::string(name), static_cast<double>(value));
    }
    for (auto& [name, text] : s.texts) {
      // Picks the member that receives this word: "charge_type" selects p.chargeType, for example,
      // and a name not listed gives a null slot.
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
      // A word without a slot is dropped silently, with no failure noted.
      if (slot != nullptr) *slot = std::move(text);
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace system_info_counters

/*
 * Asks the platform for the machine's thermal zones and cooling devices, notes a failed read, and
 * moves what was found into the group's record, leaving the local lists emptied of their texts.
 */
#include "thermal_zone.h"

#include <cerrno>

#include "platform/thermal.h"

namespace system_info_counters {
ThermalCounters read_thermal_zone(Reading& r) {
  std::vector<platform::ThermalZone> zones;
  std::vector<platform::CoolingDevice> devices;
  platform::Source source = platform::read_thermal(r.os, zones, devices);
  // A machine without the source has nothing to report: no failure.
  if (source.error != ENOENT) r.failures.note("sys/class/thermal", source);
  ThermalCounters out;
  for (platform::ThermalZone& z : zones) {
    // Dividing by a double keeps the fraction: 45500 millidegrees become 45.5. The braces fill the
    // members by position, so they follow the order in the struct.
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

}  // namespace system_info_counters

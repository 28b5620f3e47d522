// sys/class/thermal: the thermal zones and the cooling devices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// A thermal_zone<N> directory.
struct ThermalZone {
  std::string zone;  // N
  std::string type;  // "acpitz", "x86_pkg_temp"
  double temp_millicelsius = 0;  // may be below zero
  std::optional<std::string> policy;  // "step_wise"
  std::optional<std::string> mode;    // "enabled", "disabled"; absent on some drivers
};

// A cooling_device<N> directory.
struct CoolingDevice {
  std::string name;  // N
  std::string type;  // "Processor", "intel_powerclamp"
  std::int64_t cur_state = 0;
  std::int64_t max_state = 0;
};

// A signed decimal integer, the line feed after it allowed ("27800\n",
// "-2500"). Nothing for anything else.
std::optional<std::int64_t> parse_sysfs_integer(std::string_view text);

// The number of a class directory entry: the digits after `prefix`
// ("thermal_zone12" with "thermal_zone" gives "12"). Nothing when the name
// does not start with the prefix or holds anything but digits after it.
std::optional<std::string_view> class_entry_number(std::string_view name, std::string_view prefix);

// Reads every thermal_zone<N> and cooling_device<N> of sys/class/thermal
// into `zones` and `devices` (replaced), ordered by N. A zone needs its
// `type` and a `temp` that parses, a device its `type`, `cur_state` and
// `max_state`; an entry without them is left out (a zone whose sensor is
// asleep refuses to read `temp`). Unreadable when sys/class/thermal cannot
// be listed (ENOENT on a machine without thermal drivers).
Source read_thermal(const Os& os, std::vector<ThermalZone>& zones,
                    std::vector<CoolingDevice>& devices);

}  // namespace platform

// sys/class/power_supply: batteries, mains adapters, USB ports, as the
// kernel's Documentation/ABI/testing/sysfs-class-power describes them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The attributes that hold a figure: capacities in percent, currents in
// µA, charges in µAh, energies in µWh, powers in µW, voltages in µV,
// temperatures in tenths of a degree Celsius, times in seconds.
std::span<const std::string_view> power_supply_number_attributes();
// The attributes that hold a word: "Battery", "Discharging", "Li-ion".
std::span<const std::string_view> power_supply_text_attributes();

// One supply: its directory's name and the attributes it has, each in the
// order of the lists above. A name is a view of those lists.
struct PowerSupply {
  std::string name;  // "BAT0", "AC", "ucsi-source-psy-USBC000:001"
  std::vector<std::pair<std::string_view, std::int64_t>> numbers;
  std::vector<std::pair<std::string_view, std::string>> texts;
};

// A number attribute: a signed decimal integer, blanks and line feed around
// it allowed. Nothing for anything else.
std::optional<std::int64_t> parse_power_supply_number(std::string_view text);

// Reads every supply of sys/class/power_supply into `out` (replaced),
// ordered by name. An attribute that cannot be read (the kernel answers
// ENODATA for a figure the firmware does not give) or does not parse is
// left out, and so is a text that is empty once trimmed. Unreadable when
// sys/class/power_supply cannot be listed.
Source read_power_supplies(const Os& os, std::vector<PowerSupply>& out);

}  // namespace platform

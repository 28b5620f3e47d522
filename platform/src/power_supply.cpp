/*
 * Lists the supplies under sys/class/power_supply and gathers the known attributes of each into
 * two lists, numbers and texts. The two name tables do double duty: they choose which files of a
 * supply's directory are opened, and their order becomes the order of the results. Files with
 * other names are ignored. Trouble with a single supply or attribute drops only that item; the
 * reading as a whole fails only when the top directory cannot be opened or listed.
 */
#include "platform/power_supply.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/text.h"

namespace platform {
namespace {

constexpr std::array<std::string_view, 56> kNumbers = {
    "authentic",
    "calibrate",
    "capacity",
    "capacity_alert_max",
    "capacity_alert_min",
    "cycle_count",
    "online",
    "present",
    "time_to_empty_avg",
    "time_to_empty_now",
    "time_to_full_avg",
    "time_to_full_now",
    "current_avg",
    "current_boot",
    "current_max",
    "current_now",
    "energy_avg",
    "energy_empty",
    "energy_empty_design",
    "energy_full",
    "energy_full_design",
    "energy_now",
    "voltage_avg",
    "voltage_boot",
    "voltage_max",
    "voltage_max_design",
    "voltage_min",
    "voltage_min_design",
    "voltage_now",
    "voltage_ocv",
    "charge_control_limit",
    "charge_control_limit_max",
    "charge_counter",
    "charge_empty",
    "charge_empty_design",
    "charge_full",
    "charge_full_design",
    "charge_avg",
    "charge_now",
    "charge_term_current",
    "constant_charge_current",
    "constant_charge_current_max",
    "constant_charge_voltage",
    "constant_charge_voltage_max",
    "precharge_current",
    "input_current_limit",
    "power_avg",
    "power_now",
    "temp",
    "temp_alert_max",
    "temp_alert_min",
    "temp_ambient",
    "temp_ambient_max",
    "temp_ambient_min",
    "temp_max",
    "temp_min",
};

constexpr std::array<std::string_view, 11> kTexts = {
    "capacity_level", "charge_type", "health", "manufacturer", "model_name", "serial_number",
    "status",         "technology",  "type",   "usb_type",     "scope",
};

// The position of `name` in `list`, or the list's size.
template <std::size_t N>
std::size_t position(const std::array<std::string_view, N>& list, std::string_view name) {
  return static_cast<std::size_t>(std::find(list.begin(), list.end(), name) - list.begin());
}

}  // namespace

std::span<const std::string_view> power_supply_number_attributes() { return kNumbers; }
std::span<const std::string_view> power_supply_text_attributes() { return kTexts; }

// The result is signed: from_chars takes a leading '-', so "-1500" gives -1500.
std::optional<std::int64_t> parse_power_supply_number(std::string_view text) {
  text = trim(text);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12a" stops at the 'a' and is refused, as is a number that
  // does not fit 64 bits.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Source read_power_supplies(const Os& os, std::vector<PowerSupply>& out) {
  out.clear();
  Dir supplies = os.open_dir("sys/class/power_supply");
  std::vector<DirEntry> entries;
  // `out` is already empty here, so a failure does not leave an earlier reading behind.
  if (!supplies.is_open() || !os.list_dir(supplies, entries)) return Source::unreadable_now();
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  std::string text;
  std::vector<DirEntry> files;
  for (const DirEntry& entry : entries) {
    Dir dir = os.open_dir_at(supplies, entry.name);
    if (!dir.is_open()) continue;
    PowerSupply supply;
    supply.name = entry.name;
    // One listing, then only the attributes the supply has are opened: a
    // battery has a score of the sixty-odd the class defines.
    if (os.list_dir(dir, files)) {
      for (const DirEntry& file : files) {
        // Some file systems report no entry type (DT_UNKNOWN); the name alone then decides.
        // Directories and links are passed over.
        if (file.type != DT_REG && file.type != DT_UNKNOWN) continue;
        if (std::size_t n = position(kNumbers, file.name); n < kNumbers.size()) {
          if (!os.read_file_at(dir, file.name, text)) continue;
          // An unparsable number is left out, not stored as zero. The key comes from the static
          // table, so it does not depend on `files`, which is refilled for the next supply.
          if (auto value = parse_power_supply_number(text)) supply.numbers.emplace_back(kNumbers[n], *value);
        } else if (std::size_t t = position(kTexts, file.name); t < kTexts.size()) {
          if (!os.read_file_at(dir, file.name, text)) continue;
          std::string_view word = trim(text);
          if (!word.empty()) supply.texts.emplace_back(kTexts[t], to_valid_utf8(word));
        }
      }
    }
    // Takes a table and returns a comparison by position in it. The inner lambda may keep a
    // reference because both tables are static.
    auto in_list_order = [](const auto& list) {
      return [&list](const auto& a, const auto& b) {
        return position(list, a.first) < position(list, b.first);
      };
    };
    std::sort(supply.numbers.begin(), supply.numbers.end(), in_list_order(kNumbers));
    std::sort(supply.texts.begin(), supply.texts.end(), in_list_order(kTexts));
    // Added even when the listing failed or held no known attribute; the supply then has just its
    // name.
    out.push_back(std::move(supply));
  }
  return Source::read_ok();
}

}  // namespace platform

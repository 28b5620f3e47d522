/*
 * Reads thermal zones and cooling devices from one sysfs class directory that holds both kinds,
 * telling them apart by name prefix. Each entry's attributes go through small helpers that share
 * one text buffer and give nothing for an unreadable or malformed value. An entry lacking a
 * required attribute is left out without failing the read. Both lists are sorted at the end by
 * entry number.
 */
#include "platform/thermal.h"

#include <algorithm>
#include <charconv>

#include "platform/text.h"

namespace platform {
namespace {

std::optional<std::string> word_at(const Os& os, const Dir& dir, std::string_view name,
                                   std::string& text) {
  if (!os.read_file_at(dir, name, text)) return std::nullopt;
  // Blanks around the word are the driver's padding, not part of it.
  std::string_view line = trim(text);
  if (line.empty()) return std::nullopt;
  // A copy is returned because `line` points into `text`, which the next attribute read
  // overwrites.
  return std::string(line);
}

std::optional<std::int64_t> integer_at(const Os& os, const Dir& dir, std::string_view name,
                                       std::string& text) {
  if (!os.read_file_at(dir, name, text)) return std::nullopt;
  return parse_sysfs_integer(text);
}

// Orders entries by their number, as a listing does not.
bool by_number(std::string_view a, std::string_view b) {
  // Without leading zeros the shorter number is the smaller, so "9" comes before "10", which plain
  // text order would reverse.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

std::optional<std::int64_t> parse_sysfs_integer(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the text: "45000\n" gives 45000, while "45 C" stops at the blank and
  // gives nothing, as does a value beyond 64 bits.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The result is a view into `name`: "thermal_zone12" gives "12", while "thermal_zone" and
// "thermal_zone1a" give nothing.
std::optional<std::string_view> class_entry_number(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  std::string_view number = name.substr(prefix.size());
  if (number.empty()) return std::nullopt;
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return number;
}

Source read_thermal(const Os& os, std::vector<ThermalZone>& zones,
                    std::vector<CoolingDevice>& devices) {
  zones.clear();
  devices.clear();
  Dir thermal = os.open_dir("sys/class/thermal");
  std::vector<DirEntry> entries;
  if (!thermal.is_open() || !os.list_dir(thermal, entries)) return Source::unreadable_now();
  std::string text;
  for (const DirEntry& entry : entries) {
    if (auto zone = class_entry_number(entry.name, "thermal_zone")) {
      Dir dir = os.open_dir_at(thermal, entry.name);
      if (!dir.is_open()) continue;
      std::optional<std::string> type = word_at(os, dir, "type", text);
      std::optional<std::int64_t> temp = integer_at(os, dir, "temp", text);
      // Type and temperature are required, but a missing policy or mode only leaves that field
      // empty. The temperature is stored in the file's own unit, unscaled.
      if (!type || !temp) continue;
      zones.push_back(ThermalZone{std::string(*zone), std::move(*type), static_cast<double>(*temp),
                                  word_at(os, dir, "policy", text), word_at(os, dir, "mode", text)});
    } else if (auto name = class_entry_number(entry.name, "cooling_device")) {
      Dir dir = os.open_dir_at(thermal, entry.name);
      if (!dir.is_open()) continue;
      std::optional<std::string> type = word_at(os, dir, "type", text);
      std::optional<std::int64_t> cur = integer_at(os, dir, "cur_state", text);
      std::optional<std::int64_t> max = integer_at(os, dir, "max_state", text);
      // All three values are required here, so a device whose state cannot be read is dropped
      // rather than shown as 0.
      if (!type || !cur || !max) continue;
      devices.push_back(CoolingDevice{std::string(*name), std::move(*type), *cur, *max});
    }
  }
  std::sort(zones.begin(), zones.end(),
            [](const ThermalZone& a, const ThermalZone& b) { return by_number(a.zone, b.zone); });
  std::sort(devices.begin(), devices.end(), [](const CoolingDevice& a, const CoolingDevice& b) {
    return by_number(a.name, b.name);
  });
  return Source::read_ok();
}

}  // namespace platform

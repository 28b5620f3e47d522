/*
 * Reads the kernel's clock source devices from sysfs and looks up the local time zone at a given
 * moment. read_clock_sources picks the numbered directories, sorts them, and reads the available
 * and current source names of each.
 */
#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/text.h"

namespace platform {

std::optional<std::uint32_t> parse_clocksource_device(std::string_view name) {
  constexpr std::string_view kPrefix = "clocksource";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  std::string_view digits = name.substr(kPrefix.size());
  // A plus sign is refused here, as is a name with no number: "clocksource0" gives 0,
  // "clocksource" nothing.
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  std::optional<std::uint64_t> n = parse_u64(digits);
  if (!n || *n > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

void parse_clocksource_names(std::string_view text, std::vector<std::string_view>& out) {
  out.clear();
  for (std::string_view word = take_word(text); !word.empty(); word = take_word(text)) {
    out.push_back(word);
  }
}

Source read_clock_sources(const Os& os, std::vector<ClockSourceDevice>& out) {
  out.clear();
  Dir dir = os.open_dir("sys/devices/system/clocksource");
  if (!dir.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  std::vector<DirEntry> entries;
  if (!os.list_dir(dir, entries)) return Source::unreadable_now();
  // The names are views into entries, which must stay unchanged until the loop below ends.
  std::vector<std::pair<std::uint32_t, std::string_view>> devices;
  for (const DirEntry& e : entries) {
    if (std::optional<std::uint32_t> n = parse_clocksource_device(e.name)) {
      devices.emplace_back(*n, e.name);
    }
  }
  // Sorting by number puts clocksource2 before clocksource10, which sorting by name would not.
  std::sort(devices.begin(), devices.end());
  std::string text;
  std::vector<std::string_view> names;
  for (const auto& [n, name] : devices) {
    Dir device = os.open_dir_at(dir, name);
    if (!device.is_open() || !os.read_file_at(device, "available_clocksource", text)) {
      // The first device that fails ends the reading; those before it remain in out.
      return Source::unreadable_now();
    }
    ClockSourceDevice& d = out.emplace_back();
    d.device = n;
    parse_clocksource_names(text, names);
    // names holds views into text, so they must be taken over before the next read replaces it.
    d.available.assign(names.begin(), names.end());
    // A missing or blank current source is no failure and leaves d.current unset.
    if (os.read_file_at(device, "current_clocksource", text)) {
      std::string_view current = trim(text);
      if (!current.empty()) d.current = std::string(current);
    }
  }
  return Source::read_ok();
}

std::optional<TimeZone> time_zone_at(const Os& os, time_t now) {
  struct tm local {};
  if (os.localtime_r(&now, &local) == nullptr) {
    // Gives the caller a reason when the failed call left errno at 0.
    if (errno == 0) errno = EOVERFLOW;
    return std::nullopt;
  }
  TimeZone zone;
  zone.name = local.tm_zone != nullptr ? local.tm_zone : "";
  // Seconds east of UTC, so 3600 for one hour ahead and negative to the west.
  zone.offset_seconds = local.tm_gmtoff;
  return zone;
}

}  // namespace platform

/*
 * Builds a list of hardware-monitor chips with their sensor readings from the entries of
 * sys/class/hwmon. read_hwmon takes the entries in name order, has hwmon_chip derive an identity
 * from the device path, the name file or the chip path, and passes the open directory to
 * add_sensor_files. That helper splits file names with parse_sensor_file_name and turns contents
 * into a label or a number. The chip's own directory is read before its device directory, so on a
 * clash the device's file wins. The text and entry buffers are reused from one read to the next.
 */
#include "platform/hwmon.h"

#include <dirent.h>

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace platform {
namespace {

// The sensor types of Documentation/hwmon/sysfs-interface.rst, the
// chip-wide attributes among them.
constexpr std::array<std::string_view, 13> kSensorTypes = {
    "in",     "cpu",      "fan",       "pwm",         "temp",            "curr", "power",
    "energy", "humidity", "intrusion", "beep_enable", "update_interval", "vrm"};

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Spaces and tabs stay; a text of nothing but line feeds becomes empty. The result is a view into
// the argument.
std::string_view strip_line_feeds(std::string_view text) {
  while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

// The last component of an absolute path, and the path before it.
std::string_view last_component(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "/a/b/" gives "/a". Both "/a" and a path without a slash give an empty view, which hwmon_chip
// takes to mean that there is no parent.
std::string_view parent_of(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

// Adds the sensor files of `dir` to `chip`, a file of a name already there
// replacing it.
void add_sensor_files(const Os& os, const Dir& dir, HwmonChip& chip,
                      std::vector<DirEntry>& entries, std::string& text) {
  // A directory that can't be listed adds nothing, and the chip keeps what it already holds.
  if (!os.list_dir(dir, entries)) return;
  for (const DirEntry& entry : entries) {
    // The type has to be tested before the name: a subdirectory called "power" would otherwise
    // pass as a sensor type without number or property.
    if (entry.type == DT_DIR) continue;
    std::optional<SensorFileName> name = parse_sensor_file_name(entry.name);
    if (!name) continue;
    if (!os.read_file_at(dir, entry.name, text)) continue;
    HwmonAttribute attribute;
    // Type and number joined form the sensor's key: "temp" and "1" give "temp1", and "pwm" without
    // a number gives "pwm0".
    attribute.sensor.reserve(name->type.size() + name->number.size());
    attribute.sensor.append(name->type).append(name->number);
    attribute.type = name->type;
    attribute.property = name->property;
    // A label is kept as text, anything else as a number. A value that doesn't parse still yields
    // an attribute, with its value unset.
    if (name->property == "label") {
      attribute.label = to_valid_utf8(strip_line_feeds(text));
    } else {
      attribute.value = parse_sensor_value(text);
    }
    // Sensor and property together identify an attribute, so temp1's "input" and "label" stay
    // separate entries. A replacement keeps the position of the entry it overwrites.
    auto same = std::find_if(chip.attributes.begin(), chip.attributes.end(),
                             [&](const HwmonAttribute& a) {
                               return a.sensor == attribute.sensor && a.property == attribute.property;
                             });
    if (same != chip.attributes.end()) {
      *same = std::move(attribute);
    } else {
      chip.attributes.push_back(std::move(attribute));
    }
  }
}

}  // namespace

// Splits at the first run of digits: "temp1_input" gives type "temp", number "1" and property
// "input". "beep_enable" has no digits, so the whole name is the type and the number becomes "0".
// "temp_input" is refused, because without digits all of it would have to be a known type. The
// views point into `name`, which must outlive the result.
std::optional<SensorFileName> parse_sensor_file_name(std::string_view name) {
  std::size_t digits = 0;
  while (digits < name.size() && !is_digit(name[digits])) ++digits;
  std::string_view type = name.substr(0, digits);
  if (std::find(kSensorTypes.begin(), kSensorTypes.end(), type) == kSensorTypes.end()) {
    return std::nullopt;
  }
  std::size_t end = digits;
  while (end < name.size() && is_digit(name[end])) ++end;
  std::string_view number = name.substr(digits, end - digits);
  std::string_view rest = name.substr(end);
  std::string_view property;
  if (!rest.empty()) {
    // What follows the digits must be an underscore and at least one more character, so "fan1_"
    // and "fan1x" are both refused.
    if (rest.size() < 2 || rest.front() != '_') return std::nullopt;
    property = rest.substr(1);
  }
  return SensorFileName{type, number.empty() ? std::string_view("0") : number, property};
}

// The sign is taken off first and put back on the result: "-1500\n" becomes -1500. No scaling is
// applied, so the number stays in the unit the file uses.
std::optional<double> parse_sensor_value(std::string_view text) {
  text = strip_line_feeds(text);
  bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  std::optional<double> value = parse_decimal_fraction(text);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

// Bytes outside a-z, 0-9, ':' and '_' become '_' after lower-casing, and underscores at the ends
// are cut: "Core Temp-1\n" gives "core_temp_1". Runs inside the name aren't merged, and a text
// with nothing usable gives an empty string.
std::string clean_hwmon_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    char lower = ascii_lower(c);
    bool kept = (lower >= 'a' && lower <= 'z') || is_digit(lower) || lower == ':' || lower == '_';
    out.push_back(kept ? lower : '_');
  }
  std::size_t first = out.find_first_not_of('_');
  if (first == std::string::npos) return {};
  std::size_t last = out.find_last_not_of('_');
  return out.substr(first, last - first + 1);
}

// "/sys/devices/platform/coretemp.0" gives "platform_coretemp_0". A part that cleans to nothing
// counts as missing, and the next source is tried; the result is empty when the last one fails
// too.
std::string hwmon_chip(std::optional<std::string_view> device_path,
                       std::optional<std::string_view> name_file, std::string_view chip_path) {
  if (device_path) {
    std::string device = clean_hwmon_name(last_component(*device_path));
    std::string parent = clean_hwmon_name(last_component(parent_of(*device_path)));
    if (!device.empty() && !parent.empty()) return parent + "_" + device;
    if (!device.empty()) return device;
  }
  if (name_file) {
    std::string name = clean_hwmon_name(*name_file);
    if (!name.empty()) return name;
  }
  return clean_hwmon_name(last_component(chip_path));
}

Source read_hwmon(const Os& os, std::vector<HwmonChip>& out) {
  out.clear();
  constexpr std::string_view kClass = "sys/class/hwmon";
  Dir hwmon = os.open_dir(kClass);
  std::vector<DirEntry> chips;
  // `out` is already empty here, so a failure leaves no chips of an earlier call behind.
  if (!hwmon.is_open() || !os.list_dir(hwmon, chips)) return Source::unreadable_now();
  std::sort(chips.begin(), chips.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });

  std::string path;
  std::string device_path;
  std::string chip_path;
  std::string text;
  std::vector<DirEntry> entries;
  for (const DirEntry& entry : chips) {
    Dir dir = os.open_dir_at(hwmon, entry.name);
    // A chip that can't be opened is left out without changing the result: once the class
    // directory is listed, the call reports success.
    if (!dir.is_open()) continue;
    path.assign(kClass).append("/").append(entry.name);
    HwmonChip chip;
    std::optional<std::string> name_file;
    if (os.read_file_at(dir, "name", text)) {
      name_file = std::string(strip_line_feeds(text));
      std::string cleaned = clean_hwmon_name(*name_file);
      if (!cleaned.empty()) chip.chip_name = std::move(cleaned);
    }
    bool has_device = os.real_path(path + "/device", device_path);
    // An unresolved path still ends in the entry's name, which is enough for the last fallback of
    // hwmon_chip.
    if (!os.real_path(path, chip_path)) chip_path = path;
    chip.chip = hwmon_chip(has_device ? std::optional<std::string_view>(device_path) : std::nullopt,
                           name_file, chip_path);
    // A chip without an identity is dropped before its sensors are read.
    if (chip.chip.empty()) continue;

    add_sensor_files(os, dir, chip, entries, text);
    if (has_device) {
      Dir device = os.open_dir_at(dir, "device");
      if (device.is_open()) add_sensor_files(os, device, chip, entries, text);
    }
    out.push_back(std::move(chip));
  }
  return Source::read_ok();
}

}  // namespace platform

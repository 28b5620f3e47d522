// hwmon sensor files: a file name splits into parts that put together give
// the name again, all views of it; a value is a figure only when its text
// is one; a cleaned chip name holds only the characters a label keeps.
// The input is a file name, a value text and a device path, separated by
// NUL bytes.
#include <cmath>

#include "fuzz.h"
#include "platform/hwmon.h"

namespace {

bool digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool clean(std::string_view name) {
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '_')) return false;
  }
  return name.empty() || (name.front() != '_' && name.back() != '_');
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  std::string_view name = part(input, 0);
  if (std::optional<platform::SensorFileName> split = platform::parse_sensor_file_name(name)) {
    check(inside(split->type, name) && !split->type.empty());
    check(digits(split->number));
    check(split->property.empty() || inside(split->property, name));
    std::string joined(split->type);
    // A name without a number is given "0", which is no view of it.
    if (split->number.data() >= name.data() && split->number.data() < name.data() + name.size()) {
      joined += split->number;
    } else {
      check(split->number == "0");
    }
    if (!split->property.empty()) joined.append("_").append(split->property);
    check(joined == name);
    for (char c : split->type) check(c < '0' || c > '9');
  }

  std::string_view text = part(input, 1);
  std::optional<double> value = platform::parse_sensor_value(text);
  std::string_view figure = text;
  while (!figure.empty() && figure.front() == '\n') figure.remove_prefix(1);
  while (!figure.empty() && figure.back() == '\n') figure.remove_suffix(1);
  bool negative = figure.starts_with('-');
  if (negative) figure.remove_prefix(1);
  std::size_t dot = figure.find('.');
  bool decimal = digits(figure.substr(0, dot)) &&
                 (dot == std::string_view::npos || digits(figure.substr(dot + 1)));
  if (value) check(decimal && !std::isnan(*value));
  if (decimal && figure.size() < 300) check(value.has_value());
  if (value && dot == std::string_view::npos) {
    if (std::optional<std::uint64_t> whole = digits_of(figure); whole && *whole < (1ull << 53)) {
      check(*value == (negative ? -static_cast<double>(*whole) : static_cast<double>(*whole)));
    }
  }

  std::string_view path = part(input, 2);
  std::string cleaned = platform::clean_hwmon_name(path);
  check(clean(cleaned) && cleaned.size() <= path.size());
  check(platform::clean_hwmon_name(cleaned) == cleaned);
  std::string chip = platform::hwmon_chip(path, name, text);
  check(clean(chip));
}

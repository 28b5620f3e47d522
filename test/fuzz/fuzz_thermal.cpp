// sys/class/thermal: an integer file is a figure exactly when its text is
// an optional '-' and digits (one line feed after them allowed) within 64
// bits, and the figure is those digits; an entry's number is the digits
// after its prefix, a view of its name. The input is the text of a file,
// a NUL byte, then an entry name.
#include "fuzz.h"
#include "platform/thermal.h"

void fuzz::one_input(std::string_view input) {
  std::string_view text = part(input, 0);
  std::optional<std::int64_t> value = platform::parse_sysfs_integer(text);
  std::string_view figure = text;
  if (figure.ends_with('\n')) figure.remove_suffix(1);
  bool negative = figure.starts_with('-');
  if (negative) figure.remove_prefix(1);
  std::optional<std::uint64_t> magnitude =
      figure.starts_with('+') ? std::nullopt : digits_of(figure);
  if (magnitude && (*magnitude <= INT64_MAX || (negative && *magnitude == 1ull + INT64_MAX))) {
    check(value.has_value());
    check(static_cast<std::uint64_t>(*value) ==
          (negative ? 0 - *magnitude : *magnitude));
  } else {
    check(!value.has_value());
  }

  std::string_view name = part(input, 1);
  std::optional<std::string_view> number = platform::class_entry_number(name, "thermal_zone");
  check(number.has_value() ==
        (name.starts_with("thermal_zone") && name.size() > 12 &&
         name.find_first_not_of("0123456789", 12) == std::string_view::npos));
  if (number) check(inside(*number, name) && name.substr(12) == *number);
}

// os-release: a value is never longer than its text, a text without quotes,
// backslashes or inner blanks is its own value, and the fields of a file
// are each shorter than the file. The version number is read only from a
// leading digit, and is never negative.
#include <string>

#include "fuzz.h"
#include "platform/os_release.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::string_view trimmed = platform::trim(input);
  if (std::optional<std::string> value = platform::parse_os_release_value(input)) {
    check(value->size() <= trimmed.size());
    if (trimmed.find_first_of("\"'\\ \t\n\v\f\r") == std::string_view::npos) check(*value == trimmed);
  } else {
    check(trimmed.find_first_of("\"'") != std::string_view::npos);
  }
  platform::OsRelease r;
  platform::parse_os_release(input, r);
  for (const std::optional<std::string>* field :
       {&r.build_id, &r.id, &r.id_like, &r.image_id, &r.image_version, &r.name, &r.pretty_name,
        &r.variant, &r.variant_id, &r.version, &r.version_codename, &r.version_id}) {
    if (*field) check((*field)->size() < input.size());
  }
  if (std::optional<double> n = platform::os_version_number(input)) {
    check(!input.empty() && input[0] >= '0' && input[0] <= '9' && *n >= 0);
  }
}

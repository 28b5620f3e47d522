// One /proc/mounts line: fields hold no separator, and a line has a mount
// point exactly when it has two fields.
#include "fuzz.h"
#include "platform/mounts.h"

namespace {

bool separated(std::string_view field) {
  return field.find(' ') == std::string_view::npos && field.find('\t') == std::string_view::npos;
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  std::optional<platform::MountsEntry> m = platform::parse_mounts_line(input);
  std::size_t fields = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    bool blank = input[i] == ' ' || input[i] == '\t';
    bool after_blank = i == 0 || input[i - 1] == ' ' || input[i - 1] == '\t';
    fields += !blank && after_blank;
  }
  check(m.has_value() == (fields >= 2));
  if (!m) return;
  check(!m->device.empty() && separated(m->device) && separated(m->type));
  check(inside(m->device, input) && inside(m->type, input));
  check(!m->mount_point.empty() && m->mount_point.size() <= input.size());
}

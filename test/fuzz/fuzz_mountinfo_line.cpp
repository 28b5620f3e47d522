// One /proc/self/mountinfo line: the fields it gives are single-blank
// separated pieces of the line, and it is one only with a "-" separator.
#include "fuzz.h"
#include "platform/mounts.h"

void fuzz::one_input(std::string_view input) {
  std::optional<platform::MountinfoEntry> m = platform::parse_mountinfo_line(input);
  if (!m) return;
  check(input.find(" - ") != std::string_view::npos || input.find(" -") != std::string_view::npos);
  for (std::string_view field : {m->root, m->mount_point, m->type, m->super_options}) {
    check(inside(field, input) && field.find(' ') == std::string_view::npos);
  }
}

// One /proc/mounts line: a line has a mount point exactly when it has two
// fields, each field decoded is no longer than written and comes back as
// the kernel would write it, and "ro" among the options is the read-only
// flag.
#include "fuzz.h"
#include "platform/mounts.h"
#include "platform/text.h"

namespace {

bool has_ro(std::string_view options) {
  while (!options.empty()) {
    if (platform::take_until(options, ',') == "ro") return true;
  }
  return false;
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  std::optional<platform::MountEntry> m = platform::parse_mounts_line(input);
  std::size_t fields = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    bool blank = input[i] == ' ' || input[i] == '\t';
    bool after_blank = i == 0 || input[i - 1] == ' ' || input[i - 1] == '\t';
    fields += !blank && after_blank;
  }
  check(m.has_value() == (fields >= 2));
  if (!m) return;
  check(!m->device.empty() && !m->mount_point.empty());
  check(m->device.size() + m->mount_point.size() + m->type.size() + m->options.size() <=
        input.size());
  check(m->read_only == has_ro(m->options));
  for (const std::string* field : {&m->device, &m->mount_point, &m->type, &m->options}) {
    check(platform::decode_mount_escapes(platform::encode_mount_escapes(*field)) == *field);
  }
}

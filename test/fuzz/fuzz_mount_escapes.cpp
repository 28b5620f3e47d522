// The mount tables' escapes: any bytes escaped as the kernel escapes them
// decode back to themselves, and decoding never lengthens a text.
#include <string>

#include "fuzz.h"
#include "platform/mounts.h"

namespace {

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case ' ': out += "\\040"; break;
      case '\t': out += "\\011"; break;
      case '\n': out += "\\012"; break;
      case '\\': out += "\\134"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  check(platform::decode_mount_escapes(escaped(input)) == input);
  std::string decoded = platform::decode_mount_escapes(input);
  check(decoded.size() <= input.size());
  if (input.find('\\') == std::string_view::npos) check(decoded == input);
}

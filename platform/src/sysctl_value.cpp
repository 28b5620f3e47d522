/*
 * Reads a file as one unsigned number with surrounding blanks ignored; a failed read or parse
 * leaves the output empty, so no earlier value survives.
 */
#include "platform/sysctl_value.h"

#include "platform/text.h"

namespace platform {

std::optional<std::uint64_t> parse_sysctl_value(std::string_view text) {
  return parse_u64(trim(text));
}

Source read_sysctl_value(const Os& os, std::string_view path, std::string& text,
                         std::optional<std::uint64_t>& out) {
  if (!os.read_file(path, text)) {
    out.reset();
    return Source::unreadable_now();
  }
  out = parse_sysctl_value(text);
  return out ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform

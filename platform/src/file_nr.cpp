/*
 * Reads the kernel's three file handle counts from one line, as in 1024 0 9223372036854775807, and
 * accepts them only if nothing but white space follows.
 */
#include "platform/file_nr.h"

#include <array>
#include <string>

#include "platform/text.h"

namespace platform {

std::optional<FileNr> parse_file_nr(std::string_view text) {
  FileNr f;
  const std::array<std::uint64_t*, 3> slots = {&f.allocated, &f.unused, &f.maximum};
  if (!take_u64_words(text, slots) || !trim(text).empty()) return std::nullopt;
  return f;
}

Source read_file_nr(const Os& os, std::optional<FileNr>& out) {
  std::string text;
  if (!os.read_file("proc/sys/fs/file-nr", text)) {
    // A failed read also clears an earlier value.
    out.reset();
    return Source::unreadable_now();
  }
  out = parse_file_nr(text);
  return out ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform

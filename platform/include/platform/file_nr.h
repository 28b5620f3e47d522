// /proc/sys/fs/file-nr: the file handles the kernel has allocated, those of
// them unused (0 since 2.6), and the most it allocates (fs.file-max).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct FileNr {
  std::uint64_t allocated = 0;
  std::uint64_t unused = 0;
  std::uint64_t maximum = 0;
};

// Parses "573\t0\t9223372036854775807\n": three unsigned decimals split at
// blanks and nothing after them. Nothing for any other text.
std::optional<FileNr> parse_file_nr(std::string_view text);

// Reads and parses proc/sys/fs/file-nr into `out`: nothing, and the source
// unreadable or malformed, when it cannot be read or does not parse.
Source read_file_nr(const Os& os, std::optional<FileNr>& out);

}  // namespace platform

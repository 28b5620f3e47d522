// The text files a user drops into a directory for the exporter to serve
// beside its own families: every "<name>.prom" of the directory, its text
// and its modification time. The text is not parsed here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct TextFile {
  std::string name;  // "jobs.prom", the directory's entry
  std::string text;  // empty when it could not be read
  std::int64_t mtime_seconds = 0;  // whole seconds since the epoch, when read
  int error = 0;  // 0 when read, else the errno of the failed open or read
};

// True for an entry whose name ends in ".prom" (hidden files included).
bool is_text_file_name(std::string_view name);

// Reads every "*.prom" entry of `directory`, an absolute path the user
// gave (not under the seam's root), into `out` (replaced), by name. An
// entry that cannot be read (a directory so named, a file without read
// permission) is listed with its errno. Unreadable when the directory
// cannot be opened or listed.
Source read_text_files(const Os& os, const char* directory, std::vector<TextFile>& out);

}  // namespace platform

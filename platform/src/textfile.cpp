/*
 * Lists a directory and reads its ".prom" files in name order, keeping for each either its text
 * and modification time or the error of the failed read, so one bad file does not fail the whole
 * source.
 */
#include "platform/textfile.h"

#include <algorithm>
#include <cerrno>

namespace platform {

bool is_text_file_name(std::string_view name) { return name.ends_with(".prom"); }

Source read_text_files(const Os& os, const char* directory, std::vector<TextFile>& out) {
  out.clear();
  Dir dir = os.open_user_dir(directory);
  std::vector<DirEntry> entries;
  if (!dir.is_open() || !os.list_dir(dir, entries)) return Source::unreadable_now();
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  for (DirEntry& e : entries) {
    if (!is_text_file_name(e.name)) continue;
    TextFile f;
    f.name = std::move(e.name);
    struct timespec mtime = {};
    if (os.read_file_with_mtime_at(dir, f.name, f.text, mtime)) {
      f.mtime_seconds = static_cast<std::int64_t>(mtime.tv_sec);
    } else {
      // A failed read that left errno at 0 is stored as EIO, so every failure has a nonzero error.
      f.error = errno != 0 ? errno : EIO;
    }
    out.push_back(std::move(f));
  }
  return Source::read_ok();
}

}  // namespace platform

// The textfile group: a directory of *.prom files.
#include "textfile.h"

#include "errno_name.h"
#include "platform/textfile.h"

namespace system_info_counters {

TextfileCounters read_textfile(Reading& r) {
  TextfileCounters out;
  out.directory = r.options.textfile_directory;
  // With no directory named, this returns before touching the filesystem, leaving error absent and
  // files empty.
  if (out.directory.empty()) return out;
  std::vector<platform::TextFile> files;
  platform::Source source = platform::read_text_files(r.os, out.directory.c_str(), files);
  if (!source.ok()) {
    out.error = errno_name(source.error);
    return out;
  }
  out.files.reserve(files.size());
  for (platform::TextFile& f : files) {
    TextFileCounters t;
    t.name = std::move(f.name);
    // A file that failed keeps its place in the list with its name and error, an empty text and no
    // mtime, so one unreadable file does not hide the others.
    if (f.error == 0) {
      t.text = std::move(f.text);
      t.mtime = static_cast<double>(f.mtime_seconds);
    } else {
      t.error = errno_name(f.error);
    }
    out.files.push_back(std::move(t));
  }
  return out;
}

}  // namespace system_info_counters

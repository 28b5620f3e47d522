// The filefd group: /proc/sys/fs/file-nr.
#include "platform/file_nr.h"

#include "optional_source.h"
#include "filefd.h"

namespace system_info_counters {

// Both figures come from one reading, so they are set together or stay absent together. Above 2^53
// the conversion rounds: 9223372036854775807 becomes 9223372036854775808.
FilefdCounters read_filefd(Reading& r) {
  FilefdCounters f;
  std::optional<platform::FileNr> nr;
  note_unless_missing(r.failures, "proc/sys/fs/file-nr", platform::read_file_nr(r.os, nr));
  if (nr) {
    f.allocated = static_cast<double>(nr->allocated);
    f.maximum = static_cast<double>(nr->maximum);
  }
  return f;
}

}  // namespace system_info_counters

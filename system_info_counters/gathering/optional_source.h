// The files a machine may lack: a kernel built without the feature
// (pressure, connection tracking) or with IPv6 off has no such file, which
// leaves the figures absent and is no failure. Any other failure, or a text
// not in its format, is noted.
#pragma once

#include <cerrno>
#include <string_view>

#include "platform/source.h"
#include "reading.h"

namespace system_info_counters {

inline bool missing(const platform::Source& source) {
  return source.state == platform::Source::State::unreadable && source.error == ENOENT;
}

inline void note_unless_missing(Failures& failures, std::string_view path, const platform::Source& source) {
  if (!missing(source)) failures.note(path, source);
}

}  // namespace system_info_counters

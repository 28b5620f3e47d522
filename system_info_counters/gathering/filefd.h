// The filefd group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>
#include <tuple>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/sys/fs/file-nr.
struct FilefdCounters {
  std::optional<double> allocated, maximum;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("allocated", &FilefdCounters::allocated), field("maximum", &FilefdCounters::maximum)};
  }
};
FilefdCounters read_filefd(Reading& r);

}  // namespace system_info_counters

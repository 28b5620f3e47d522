// The zfs group: the ZFS module's kstat tables, each figure under the
// kernel's name.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct ZfsKstatCounters {
  std::string table;  // "arcstats", "zfetchstats", ...
  Entries stats;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("table", &ZfsKstatCounters::table),
        field("stats", &ZfsKstatCounters::stats),
    };
  }
};

// The tables the machine has of abdstats, arcstats, dmu_tx, dnodestats, fm,
// vdev_cache_stats, vdev_mirror_stats, xuio_stats, zfetchstats and zil.
std::vector<ZfsKstatCounters> read_zfs(Reading& r);

}  // namespace system_info_counters

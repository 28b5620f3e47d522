// The zfs group: proc/spl/kstat/zfs/<table>.
#include "zfs.h"

#include <array>
#include <string_view>

#include "optional_source.h"
#include "platform/zfs.h"

namespace system_info_counters {

// Tries the tables one by one, so the result keeps the order of kTables, and a table that cannot
// be read is left out instead of being listed empty.
std::vector<ZfsKstatCounters> read_zfs(Reading& r) {
  static constexpr std::array<std::string_view, 10> kTables = {
      "abdstats", "arcstats", "dmu_tx", "dnodestats", "fm", "vdev_cache_stats", "vdev_mirror_stats",
      "xuio_stats", "zfetchstats", "zil"};
  std::vector<ZfsKstatCounters> out;
  std::string path, text;
  std::vector<platform::KstatLine> lines;
  for (std::string_view table : kTables) {
    path = "proc/spl/kstat/zfs/";
    path += table;
    if (!r.os.read_file(path, text)) {
      // A machine without ZFS, or a module without this table.
      note_unless_missing(r.failures, path, platform::Source::unreadable_now());
      continue;
    }
    // A malformed table is noted but not skipped: what lines holds after the parse is still
    // reported under the table's name, so a listed table can also have a failure noted.
    if (!platform::parse_kstat(text, lines)) r.failures.note(path, platform::Source::malformed_text());
    ZfsKstatCounters k;
    k.table = std::string(table);
    k.stats.entries.reserve(lines.size());
    for (const platform::KstatLine& line : lines) k.stats.entries.emplace_back(std::string(line.name), line.value);
    out.push_back(std::move(k));
  }
  return out;
}

}  // namespace system_info_counters

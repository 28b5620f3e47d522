// The conntrack group: the connection tracker's table size, its limit and
// its statistics.
#include "platform/nf_conntrack_stat.h"
#include "platform/sysctl_value.h"

#include "figures.h"
#include "optional_source.h"
#include "conntrack.h"

namespace system_info_counters {

// The three files are read and noted one by one, so a failure on one still leaves the figures of
// the others in the result.
ConntrackCounters read_conntrack(Reading& r) {
  ConntrackCounters c;
  std::string text;
  std::optional<std::uint64_t> value;
  constexpr std::string_view kCount = "proc/sys/net/netfilter/nf_conntrack_count";
  constexpr std::string_view kMax = "proc/sys/net/netfilter/nf_conntrack_max";
  constexpr std::string_view kStat = "proc/net/stat/nf_conntrack";
  // One `value` serves both sysctl files, so each figure has to be taken from it before the next
  // read writes to it.
  note_unless_missing(r.failures, kCount, platform::read_sysctl_value(r.os, kCount, text, value));
  c.entries = number(value);
  note_unless_missing(r.failures, kMax, platform::read_sysctl_value(r.os, kMax, text, value));
  c.entriesLimit = number(value);
  std::optional<platform::ConntrackStat> stat;
  note_unless_missing(r.failures, kStat, platform::read_nf_conntrack_stat(r.os, text, stat));
  // Without a parsed table the statistics stay absent rather than zero, so that an unread table
  // can be told from an idle tracker.
  if (stat) {
    c.found = number(stat->found);
    c.invalid = number(stat->invalid);
    c.ignore = number(stat->ignore);
    c.insert = number(stat->insert);
    c.insertFailed = number(stat->insert_failed);
    c.drop = number(stat->drop);
    c.earlyDrop = number(stat->early_drop);
    c.searchRestart = number(stat->search_restart);
  }
  return c;
}

}  // namespace system_info_counters

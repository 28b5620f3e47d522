// The conntrack group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>
#include <tuple>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// The connection tracker: /proc/sys/net/netfilter/nf_conntrack_count and
// _max, and /proc/net/stat/nf_conntrack's columns summed over processors.
struct ConntrackCounters {
  std::optional<double> entries, entriesLimit;
  std::optional<double> found, invalid, ignore, insert, insertFailed, drop, earlyDrop, searchRestart;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = ConntrackCounters;
    return std::tuple{
        field("entries", &C::entries),   field("entriesLimit", &C::entriesLimit),
        field("found", &C::found),       field("invalid", &C::invalid),
        field("ignore", &C::ignore),     field("insert", &C::insert),
        field("insertFailed", &C::insertFailed), field("drop", &C::drop),
        field("earlyDrop", &C::earlyDrop), field("searchRestart", &C::searchRestart),
    };
  }
};
ConntrackCounters read_conntrack(Reading& r);

}  // namespace system_info_counters

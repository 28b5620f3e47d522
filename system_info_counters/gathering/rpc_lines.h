// What the nfs and nfsd groups take from a line of /proc/net/rpc/nfs or
// /proc/net/rpc/nfsd.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "figures.h"
#include "platform/rpc_stats.h"

namespace system_info_counters {

// An absent line, or one with at least `count` numbers.
inline bool long_enough(const platform::RpcStatsLine* line, std::size_t count) {
  return line == nullptr || line->values.size() >= count;
}

// The numbers of the procedure line `name`, or nothing without one.
inline std::optional<std::vector<double>> calls_of(const std::vector<platform::RpcStatsLine>& lines,
                                                   std::string_view name) {
  const platform::RpcStatsLine* line = platform::find_rpc_line(lines, name);
  if (!line) return std::nullopt;
  std::vector<double> out;
  out.reserve(line->values.size());
  for (std::uint64_t v : line->values) out.push_back(number(v));
  return out;
}

}  // namespace system_info_counters

// /proc/net/rpc/nfs and /proc/net/rpc/nfsd: the NFS client's and server's
// counters, a line each of a name and unsigned decimals ("net 18628 0 18628
// 6", "proc3 22 0 112 ..."). The kernel writes no names for the numbers: a
// number's meaning is its place on its line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct RpcStatsLine {
  std::string_view name;               // inside the parsed text
  std::vector<std::uint64_t> values;   // the numbers after the name
};

// Parses the text of either file into `out` (replaced), a line each in file
// order; blank lines are skipped. Every word after a line's name is an
// unsigned decimal, but for the thread line ("th"), of which only the first
// two are (older kernels follow them with seconds as decimal fractions) and
// only those are kept. A procedure line ("proc2", "proc3", "proc4",
// "proc4ops") starts with the count of the numbers that follow, which must
// be right; its values are those numbers, the count left off. False, `out`
// empty, for a line without numbers or any other fault.
bool parse_rpc_stats(std::string_view text, std::vector<RpcStatsLine>& out);

// Reads and parses `path` ("proc/net/rpc/nfs" or "proc/net/rpc/nfsd") into
// `out`, through `text` (replaced). Unreadable, `out` empty, when the file
// cannot be read; malformed when it does not parse or has no line.
Source read_rpc_stats(const Os& os, const char* path, std::string& text, std::vector<RpcStatsLine>& out);

// The line called `name` of a parse, or nullptr.
const RpcStatsLine* find_rpc_line(const std::vector<RpcStatsLine>& lines, std::string_view name);

}  // namespace platform

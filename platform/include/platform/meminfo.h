// Memory and swap figures from /proc/meminfo.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/os.h"

namespace platform {

// All in bytes; a figure whose line is missing is 0.
struct MemoryFigures {
  std::uint64_t total = 0;
  // "MemAvailable", or, on kernels that lack it, the estimate
  // MemFree + Buffers + Cached + SReclaimable - Shmem (0 when Shmem exceeds
  // the sum).
  std::uint64_t available = 0;
  std::uint64_t swap_total = 0;
  std::uint64_t swap_free = 0;
};

// Parses the text of /proc/meminfo: lines "Key:   value kB". A line without
// ':' or whose value is not an unsigned decimal (one leading '+' allowed,
// within 64 bits) is skipped. Values are KiB; those above 2^54 - 1 KiB
// saturate at the largest 64-bit byte count. A key seen twice keeps its
// later value. Text that is not valid UTF-8 yields all zeros.
MemoryFigures parse_meminfo(std::string_view text);

// Reads and parses /proc/meminfo through `os`; all zeros when unreadable.
MemoryFigures read_memory(const Os& os);

}  // namespace platform

#include "platform/meminfo.h"

#include <optional>
#include <string>

#include "platform/text.h"

namespace platform {
namespace {

enum Key { kMemTotal, kMemFree, kMemAvailable, kBuffers, kCached, kSReclaimable,
           kShmem, kSwapTotal, kSwapFree, kKeyCount };

// The key of a line is the text before its first ':', so a line carries
// one of the nine keys exactly when it begins with that key and a colon
// (no key holds a colon). Every key begins with one of four letters.
constexpr bool may_begin_key(char c) { return c == 'M' || c == 'B' || c == 'C' || c == 'S'; }

std::optional<Key> key_of_line(std::string_view line) {
  switch (line.front()) {
    case 'M':
      if (line.starts_with("MemTotal:")) return kMemTotal;
      if (line.starts_with("MemFree:")) return kMemFree;
      if (line.starts_with("MemAvailable:")) return kMemAvailable;
      return std::nullopt;
    case 'B':
      if (line.starts_with("Buffers:")) return kBuffers;
      return std::nullopt;
    case 'C':
      if (line.starts_with("Cached:")) return kCached;
      return std::nullopt;
    case 'S':
      if (line.starts_with("SwapTotal:")) return kSwapTotal;
      if (line.starts_with("SwapFree:")) return kSwapFree;
      if (line.starts_with("Shmem:")) return kShmem;
      if (line.starts_with("SReclaimable:")) return kSReclaimable;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// KiB to bytes; 2^54 - 1 KiB is the largest amount whose byte count fits.
constexpr std::uint64_t kib_to_bytes(std::uint64_t kib) {
  return kib > (std::uint64_t{1} << 54) - 1 ? UINT64_MAX : kib * 1024;
}

}  // namespace

MemoryFigures parse_meminfo(std::string_view text) {
  std::optional<std::uint64_t> seen[kKeyCount];
  if (is_valid_utf8(text)) {
    while (!text.empty()) {
      std::string_view line = take_line(text);
      // Most lines name none of the nine keys; their first letter says so.
      if (line.empty() || !may_begin_key(line.front())) continue;
      std::optional<Key> key = key_of_line(line);
      if (!key) continue;
      // The key ends at the line's first ':'.
      std::string_view rest = trim_start(*after_colon(line));
      std::optional<std::uint64_t> kib = parse_u64(rest.substr(0, rest.find(' ')));
      if (kib) seen[*key] = kib_to_bytes(*kib);
    }
  }

  auto bytes = [&](Key k) { return seen[k].value_or(0); };
  MemoryFigures figures;
  figures.total = bytes(kMemTotal);
  figures.swap_total = bytes(kSwapTotal);
  figures.swap_free = bytes(kSwapFree);
  if (seen[kMemAvailable]) {
    figures.available = *seen[kMemAvailable];
  } else {
    // Kernels before 3.14 have no MemAvailable line; this is the estimate
    // free(1) used before it.
    std::uint64_t sum = saturating_add(
        saturating_add(saturating_add(bytes(kMemFree), bytes(kBuffers)), bytes(kCached)),
        bytes(kSReclaimable));
    figures.available = saturating_sub(sum, bytes(kShmem));
  }
  return figures;
}

MemoryFigures read_memory(const Os& os) {
  // One buffer per thread, reused by every call on it: the read then costs
  // no allocation. Nothing of one call's text is looked at by the next.
  thread_local std::string text;
  if (!os.read_file("proc/meminfo", text)) return {};
  return parse_meminfo(text);
}

}  // namespace platform

#include "platform/meminfo.h"

#include <optional>
#include <string>

#include "platform/text.h"

namespace platform {
namespace {

enum Key { kMemTotal, kMemFree, kMemAvailable, kBuffers, kCached, kSReclaimable,
           kShmem, kSwapTotal, kSwapFree, kKeyCount };

std::optional<Key> key_of(std::string_view name) {
  // Exact, case-sensitive names; everything else in the file is ignored.
  static constexpr std::string_view kNames[kKeyCount] = {
      "MemTotal", "MemFree", "MemAvailable", "Buffers", "Cached",
      "SReclaimable", "Shmem", "SwapTotal", "SwapFree"};
  for (int k = 0; k < kKeyCount; ++k) {
    if (name == kNames[k]) return static_cast<Key>(k);
  }
  return std::nullopt;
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
      std::size_t eol = text.find('\n');
      std::string_view line = text.substr(0, eol);
      text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);

      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::optional<Key> key = key_of(line.substr(0, colon));
      if (!key) continue;
      std::string_view rest = line.substr(colon + 1);
      rest = trim_start(rest.substr(0, rest.find(':')));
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
  std::string text;
  if (!os.read_file("proc/meminfo", text)) return {};
  return parse_meminfo(text);
}

}  // namespace platform

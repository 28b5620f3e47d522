#include "platform/meminfo.h"

#include <optional>
#include <string>

#include "platform/text.h"

namespace platform {
namespace {

enum Key { kMemTotal, kMemFree, kMemAvailable, kBuffers, kCached, kSReclaimable,
           kShmem, kSwapTotal, kSwapFree, kKeyCount };

constexpr std::string_view kNames[kKeyCount] = {
    "MemTotal", "MemFree", "MemAvailable", "Buffers", "Cached",
    "SReclaimable", "Shmem", "SwapTotal", "SwapFree"};

// The nine names sit in a table of 16 slots indexed by length + first byte +
// last byte, which no two of them share: a line is matched with one
// comparison and without a hard-to-predict branch per line.
constexpr std::size_t slot_of(std::string_view name) {
  return (name.size() + static_cast<unsigned char>(name.front()) +
          static_cast<unsigned char>(name.back())) & 15;
}

struct Slots {
  std::string_view name[16] = {};
  Key key[16] = {};
  bool first[256] = {};  // the first letters of the names
};

constexpr Slots make_slots() {
  Slots slots;
  for (int k = 0; k < kKeyCount; ++k) {
    std::size_t i = slot_of(kNames[k]);
    if (!slots.name[i].empty()) throw "two names share a slot";
    slots.name[i] = kNames[k];
    slots.key[i] = static_cast<Key>(k);
    slots.first[static_cast<unsigned char>(kNames[k].front())] = true;
  }
  return slots;
}

constexpr Slots kSlots = make_slots();

// Exact, case-sensitive names; everything else in the file is ignored.
std::optional<Key> key_of(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::size_t i = slot_of(name);
  if (kSlots.name[i] != name) return std::nullopt;
  return kSlots.key[i];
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
      // Most lines name none of the nine keys; their first letter says so
      // without a search for the colon.
      if (line.empty() || !kSlots.first[static_cast<unsigned char>(line.front())]) continue;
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
  // One buffer per thread, reused by every call on it: the read then costs
  // no allocation. Nothing of one call's text is looked at by the next.
  thread_local std::string text;
  if (!os.read_file("proc/meminfo", text)) return {};
  return parse_meminfo(text);
}

}  // namespace platform

// /proc/diskstats: the input/output counters of every block device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// One line, fields named as in the kernel's Documentation/admin-guide/
// iostats.rst (numbered there from 1 after the device name). Sectors are
// 512 bytes whatever the device's own sector size; times are milliseconds.
struct DiskStats {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::string device;
  std::uint64_t reads_completed = 0;   // (1)
  std::uint64_t reads_merged = 0;      // (2)
  std::uint64_t sectors_read = 0;      // (3)
  std::uint64_t read_ms = 0;           // (4)
  std::uint64_t writes_completed = 0;  // (5)
  std::uint64_t writes_merged = 0;     // (6)
  std::uint64_t sectors_written = 0;   // (7)
  std::uint64_t write_ms = 0;          // (8)
  std::uint64_t in_progress = 0;       // (9)
  std::uint64_t io_ms = 0;             // (10)
  std::uint64_t weighted_io_ms = 0;    // (11)
  // Kernels from 4.18 on.
  std::optional<std::uint64_t> discards_completed;  // (12)
  std::optional<std::uint64_t> discards_merged;     // (13)
  std::optional<std::uint64_t> sectors_discarded;   // (14)
  std::optional<std::uint64_t> discard_ms;          // (15)
  // Kernels from 5.5 on.
  std::optional<std::uint64_t> flushes_completed;  // (16)
  std::optional<std::uint64_t> flush_ms;           // (17)
};

// Parses the text of /proc/diskstats: per line, major, minor, device name,
// then counters, split at runs of blanks. A line needs the name and the
// eleven counters every kernel since 2.6 writes, each an unsigned decimal
// (one leading '+' allowed); a line without them is left out. The newer
// counters are taken as far as the line has them and each is a number: the
// first missing or garbled one ends the line, so a line of an older kernel
// leaves the rest absent. Words after the seventeenth counter are ignored.
std::vector<DiskStats> parse_diskstats(std::string_view text);

// Reads and parses proc/diskstats into `out` (replaced). Unreadable, `out`
// empty, when the file cannot be read; malformed when it holds something
// other than blanks and no line of it parses (a machine without block
// devices writes nothing at all).
Source read_diskstats(const Os& os, std::vector<DiskStats>& out);

}  // namespace platform

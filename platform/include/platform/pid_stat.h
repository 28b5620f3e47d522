// The `stat` file of a process (/proc/<pid>/stat) or of a thread
// (/proc/<pid>/task/<tid>/stat).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The fields of a `stat` line that the process table keeps. Numbers are
// those of proc(5), counting from 1.
struct PidStat {
  std::string_view name;                // (2) comm: bytes, as the kernel wrote them
  std::string_view state;               // (3) state: one letter ("R", "S", "D", ...)
  std::optional<std::uint32_t> parent;  // (4) ppid; absent when 0 or not a number
  std::uint64_t user_ticks = 0;          // (14) utime, clock ticks
  std::uint64_t system_ticks = 0;        // (15) stime, clock ticks
  std::optional<std::uint64_t> threads;  // (20) num_threads; absent when not a number
  std::uint64_t start_ticks = 0;         // (22) starttime, clock ticks after boot
  std::uint64_t virtual_bytes = 0;       // (23) vsize, bytes
  std::uint64_t resident_pages = 0;      // (24) rss, pages
  // The same fields read strictly, for figures that must be what the text
  // says: absent when the field is missing or not an unsigned decimal
  // within 64 bits.
  struct Checked {
    std::optional<std::uint64_t> user_ticks, system_ticks, start_ticks, virtual_bytes,
        resident_pages;
    std::optional<std::uint64_t> minor_faults, major_faults;  // (10) minflt, (12) majflt
  } checked;
};

// Parses the text of a `stat` file. The name runs from after the first '('
// to the last ')' of the whole text, so a name holding blanks, parentheses or
// a line feed (the kernel writes it unescaped) stays whole. The fields after
// it are split at blanks. A field that is missing or not an unsigned decimal
// counts as 0 (times, sizes), as empty text (state) or as absent (parent,
// threads).
// Nothing when the text has no '(' or no ')' after it: that is no stat line.
std::optional<PidStat> parse_pid_stat(std::string_view text);

}  // namespace platform

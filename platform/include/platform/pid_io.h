// The input/output counters of a process, /proc/<pid>/io.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Bytes the process and all its threads, living and gone, made the storage
// layer fetch and send (not the bytes of read and write calls, which
// rchar and wchar count).
struct IoCounters {
  std::optional<std::uint64_t> read_bytes;
  std::optional<std::uint64_t> write_bytes;
};

// Parses the text of an io file: lines "key: value", split at the first
// ": ". The value of "read_bytes" and of "write_bytes" must be an unsigned
// decimal (one leading '+' allowed); a counter whose line is missing or
// whose value is not a number is absent. A key seen twice keeps its later
// value.
IoCounters parse_pid_io(std::string_view text);

}  // namespace platform

/*
 * Picks two byte counters out of a process's io text by their keys, skipping lines without a colon
 * and a blank.
 */
#include "platform/pid_io.h"

#include "platform/text.h"

namespace platform {

IoCounters parse_pid_io(std::string_view text) {
  IoCounters counters;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    // The whole key is compared, so cancelled_write_bytes is not taken for write_bytes.
    std::string_view key = line.substr(0, colon);
    std::optional<std::uint64_t>* counter = key == "read_bytes"    ? &counters.read_bytes
                                            : key == "write_bytes" ? &counters.write_bytes
                                                                   : nullptr;
    if (counter) *counter = parse_u64(line.substr(colon + 2));
  }
  return counters;
}

}  // namespace platform

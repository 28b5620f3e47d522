// The `status` file of a process or thread, /proc/<id>/status.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The thread-group identifier, the process a thread belongs to, from the
// line "Tgid:" followed by blanks and an unsigned decimal. Nothing when
// there is no such line or its value is not a 32-bit number.
std::optional<std::uint32_t> parse_tgid(std::string_view text);

// A memory figure of the file in kB, as the kernel writes it ("VmData:" then
// blanks, a decimal and " kB"), from the line of `key`. Nothing when there
// is no such line or it holds no such figure.
std::optional<std::uint64_t> parse_status_kb(std::string_view text, std::string_view key);

// A count of the file ("voluntary_ctxt_switches:" then blanks and an
// unsigned decimal), from the line of `key`. Nothing when there is no such
// line or its value is no such number.
std::optional<std::uint64_t> parse_status_count(std::string_view text, std::string_view key);

}  // namespace platform

// /proc/cpuinfo: the processor's brand, its clock when no cpufreq driver
// reports one, and the physical core count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The text of /proc/cpuinfo; nothing when it cannot be read.
std::optional<std::string> read_cpuinfo(const Os& os);

// The brand of processor `index` from the text of /proc/cpuinfo. A block
// starts at a line beginning with "processor\t" whose index (the text
// between the first and second ':', trimmed) is an unsigned decimal; the
// first block of `index` counts. Inside it the lines "vendor_id\t",
// "model name\t", "cpu implementer\t" and "cpu part\t" are matched ignoring
// ASCII case (and must be longer than their key), each value being the text
// after the last ':', trimmed. Reading stops once the block has a vendor and
// a model name, or both codes; with both codes the brand is the name of the
// design in a table of known ones (the model name text when the pair is
// unknown). A code without "0x" counts as 0. Empty without such a block.
std::string parse_brand(std::string_view cpuinfo, std::uint64_t index);

// The clock in MHz from the first line of /proc/cpuinfo, whatever processor
// it belongs to, that begins (ignoring ASCII case, and being longer than the
// key) with "cpu mhz\t", "bogomips", "clock\t" or "bogomips per cpu". The
// text after its last ':', with every "MHz" removed and trimmed, is read as
// a decimal number without regard to the locale and truncated toward zero
// (negative gives 0, beyond 64 bits the largest value). Nothing when no
// line matches or the first match is not a number.
std::optional<std::uint64_t> parse_cpuinfo_mhz(std::string_view cpuinfo);

// The sum over packages of the cores of each package: every "physical id"
// (unsigned 32-bit) and "cpu cores" pair records the package's core count, a
// later pair of the same package replacing the earlier. Lines are split at
// ':' and their key and value trimmed; a line without ':' is skipped, and a
// value that is not an unsigned decimal ends the reading. 0 when no pair was
// seen (virtual machines and arm64 write none); the sum sticks at the
// largest 32-bit value.
std::uint32_t parse_physical_cores(std::string_view cpuinfo);

}  // namespace platform

// The display adapters in the listing of the PCI tool `lspci -v`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace platform {

struct DisplayAdapter {
  std::string model;  // valid UTF-8; may be empty
  // The number of the block's memory word, as written (no unit applied).
  std::optional<float> memory;
};

// Parses the output of `lspci -v`: blocks separated by "\n\n" (every one
// of them; the text after the last is a block too), after ill-formed UTF-8
// has been replaced by U+FFFD. An adapter is a block that mentions "vga" or
// "3d controller" in any case; they come in the listing's order.
//
// - model: the third ':'-separated piece of the block's first line (a
//   carriage return ending it left off), trimmed of Unicode white space;
//   "Unknown GPU" when the line holds fewer than two ':'.
// - memory: the block's first line (each without a carriage return ending
//   it) that mentions "memory" in any case and holds an upper-case 'M' is
//   the memory line, and no later line is looked at. Its first word (split
//   at runs of Unicode white space) that ends in 'M' or "MB", with every
//   character other than '0' to '9' taken off its end, read as a decimal
//   number (one leading sign, a point and an exponent allowed; a value out
//   of the single-precision range does not read). Nothing when there is no
//   memory line, no such word, or the rest does not read.
std::vector<DisplayAdapter> parse_lspci_adapters(std::string_view output);

// Runs "lspci" with the one argument "-v" through `os` and parses its
// output. Nothing when it cannot be started or ends other than by exiting
// with code 0.
std::optional<std::vector<DisplayAdapter>> read_display_adapters(const Os& os);

}  // namespace platform

#include "platform/lspci.h"

#include <sys/wait.h>

#include <charconv>
#include <system_error>

#include "platform/text.h"

namespace platform {
namespace {

constexpr std::string_view kUnknownModel = "Unknown GPU";

// The length of the Unicode white-space character (property White_Space)
// that the valid UTF-8 `text` begins with, or 0.
std::size_t space_at_start(std::string_view text) {
  if (text.empty()) return 0;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char c = byte(0);
  if (c < 0x80) return is_space(text[0]) ? 1 : 0;
  if (c == 0xC2) return text.size() >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0) ? 2 : 0;
  if (text.size() < 3) return 0;
  unsigned char b1 = byte(1), b2 = byte(2);
  bool space = (c == 0xE1 && b1 == 0x9A && b2 == 0x80) ||  // U+1680
               // U+2000 to U+200A, U+2028, U+2029, U+202F
               (c == 0xE2 && b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) ||
               (c == 0xE2 && b1 == 0x81 && b2 == 0x9F) ||  // U+205F
               (c == 0xE3 && b1 == 0x80 && b2 == 0x80);    // U+3000
  return space ? 3 : 0;
}

// The same for the character `text` ends with. In valid UTF-8 a match of
// one, two or three bytes at the end is a whole character: no character
// holds a lead byte after its first byte.
std::size_t space_at_end(std::string_view text) {
  for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
    if (space_at_start(text.substr(text.size() - n)) == n) return n;
  }
  return 0;
}

std::string_view trim_unicode(std::string_view text) {
  while (std::size_t n = space_at_start(text)) text.remove_prefix(n);
  while (std::size_t n = space_at_end(text)) text.remove_suffix(n);
  return text;
}

// Splits off the next run of characters that are not Unicode white space,
// skipping the white space before it; empty when only white space is left.
std::string_view take_unicode_word(std::string_view& text) {
  while (std::size_t n = space_at_start(text)) text.remove_prefix(n);
  std::size_t end = 0;
  while (end < text.size() && space_at_start(text.substr(end)) == 0) ++end;
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// True when the Unicode lower case of `text` contains `needle`, which is in
// lower-case ASCII without 'i' or 'k'. Only two characters outside ASCII
// lower-case to ASCII letters (U+0130 to "i" and a combining dot, U+212A to
// "k"), so for such a needle folding the ASCII letters alone is exact.
bool mentions(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < needle.size() && ascii_lower(text[at + i]) == needle[i]) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

std::string_view without_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The third ':'-separated piece of the line, trimmed.
std::string model_of(std::string_view first_line) {
  std::size_t first = first_line.find(':');
  std::size_t second = first == std::string_view::npos ? first : first_line.find(':', first + 1);
  if (second == std::string_view::npos) return std::string(kUnknownModel);
  std::string_view rest = first_line.substr(second + 1);
  return std::string(trim_unicode(take_until(rest, ':')));
}

std::optional<float> read_decimal(std::string_view text) {
  // from_chars refuses a '+'; one is taken here, but not before another sign.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> memory_of(std::string_view block) {
  while (!block.empty()) {
    std::string_view line = without_carriage_return(take_line(block));
    if (line.find('M') == std::string_view::npos || !mentions(line, "memory")) continue;
    // The memory line: the search ends here, whatever the line holds.
    for (std::string_view word = take_unicode_word(line); !word.empty();
         word = take_unicode_word(line)) {
      if (!word.ends_with('M') && !word.ends_with("MB")) continue;
      while (!word.empty() && (word.back() < '0' || word.back() > '9')) word.remove_suffix(1);
      return read_decimal(word);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::vector<DisplayAdapter> parse_lspci_adapters(std::string_view output) {
  std::vector<DisplayAdapter> adapters;
  std::string repaired;
  if (!is_valid_utf8(output)) {
    repaired = to_valid_utf8(output);
    output = repaired;
  }
  for (;;) {
    std::size_t separator = output.find("\n\n");
    std::string_view block = output.substr(0, separator);
    if (mentions(block, "vga") || mentions(block, "3d controller")) {
      std::string_view rest = block;
      adapters.push_back(
          DisplayAdapter{model_of(without_carriage_return(take_line(rest))), memory_of(block)});
    }
    if (separator == std::string_view::npos) return adapters;
    output.remove_prefix(separator + 2);
  }
}

std::optional<std::vector<DisplayAdapter>> read_display_adapters(const Os& os) {
  static constexpr std::string_view kArguments[] = {"-v"};
  std::optional<ProgramRun> run = os.run_program("lspci", kArguments);
  if (!run || !WIFEXITED(run->status) || WEXITSTATUS(run->status) != 0) return std::nullopt;
  return parse_lspci_adapters(run->output);
}

}  // namespace platform

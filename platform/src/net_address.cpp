#include "platform/net_address.h"

#include <bit>
#include <string_view>

namespace platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Appends `value` (0 to 255) in decimal without leading zeros.
char* put_decimal(char* out, unsigned value) {
  if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

char* put_dotted(char* out, const std::uint8_t* four) {
  for (int i = 0; i < 4; ++i) {
    if (i > 0) *out++ = '.';
    out = put_decimal(out, four[i]);
  }
  return out;
}

// Appends a 16-bit group in lower-case hexadecimal without leading zeros.
char* put_group(char* out, unsigned group) {
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    unsigned digit = (group >> shift) & 0xf;
    if (digit != 0 || started || shift == 0) {
      *out++ = kHexDigits[digit];
      started = true;
    }
  }
  return out;
}

bool is_v4_mapped(const std::array<std::uint8_t, 16>& b) {
  for (int i = 0; i < 10; ++i) {
    if (b[i] != 0) return false;
  }
  return b[10] == 0xff && b[11] == 0xff;
}

std::string ipv6_text(const std::array<std::uint8_t, 16>& b) {
  // "ffff:" * 8 less the last colon is the longest form: 39 characters.
  char text[48];
  char* out = text;
  if (is_v4_mapped(b)) {
    static constexpr char kPrefix[] = "::ffff:";
    for (char c : std::string_view(kPrefix)) *out++ = c;
    out = put_dotted(out, &b[12]);
    return std::string(text, out);
  }

  unsigned groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = (unsigned{b[2 * i]} << 8) | b[2 * i + 1];

  // The longest run of zero groups; a later run must be strictly longer to
  // win, so the first of equal runs is taken. A single zero group is no run.
  int best_start = -1;
  int best_length = 1;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int start = i;
    while (i < 8 && groups[i] == 0) ++i;
    if (i - start > best_length) {
      best_start = start;
      best_length = i - start;
    }
  }

  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      // "::" stands for the run and both its colons; groups after it follow
      // without another separator.
      *out++ = ':';
      *out++ = ':';
      i += best_length - 1;
      continue;
    }
    if (i > 0 && i != best_start + best_length) *out++ = ':';
    out = put_group(out, groups[i]);
  }
  return std::string(text, out);
}

}  // namespace

std::uint8_t prefix_length(std::span<const std::uint8_t> netmask) {
  unsigned ones = 0;
  std::size_t i = 0;
  for (; i < netmask.size() && netmask[i] == 0xff; ++i) ones += 8;
  if (i < netmask.size()) {
    std::uint8_t partial = netmask[i];
    // The one bits of the partial byte must run from its top: then its
    // complement is all ones below them.
    unsigned leading = static_cast<unsigned>(std::countl_one(partial));
    if (static_cast<std::uint8_t>(partial << leading) != 0) return 0;
    ones += leading;
    for (++i; i < netmask.size(); ++i) {
      if (netmask[i] != 0) return 0;
    }
  }
  return static_cast<std::uint8_t>(ones);
}

std::string mac_text(const MacAddress& mac) {
  char text[17];
  char* out = text;
  for (std::size_t i = 0; i < mac.size(); ++i) {
    if (i > 0) *out++ = ':';
    *out++ = kHexDigits[mac[i] >> 4];
    *out++ = kHexDigits[mac[i] & 0xf];
  }
  return std::string(text, out);
}

std::string ip_text(const IpAddress& address) {
  if (address.family == IpAddress::Family::v6) return ipv6_text(address.bytes);
  char text[16];
  return std::string(text, put_dotted(text, address.bytes.data()));
}

}  // namespace platform

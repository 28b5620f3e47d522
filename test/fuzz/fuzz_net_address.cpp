// The address texts read back, with the C library's parsers, as the bytes
// they were written from; a prefix length stands for exactly the mask it
// came from.
#include <arpa/inet.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "fuzz.h"
#include "platform/net_address.h"

void fuzz::one_input(std::string_view input) {
  std::array<std::uint8_t, 16> bytes{};
  std::memcpy(bytes.data(), input.data(), std::min(input.size(), bytes.size()));

  platform::IpAddress v6{platform::IpAddress::Family::v6, bytes};
  std::string text = platform::ip_text(v6);
  std::array<std::uint8_t, 16> read_back{};
  check(text.size() <= 39);
  check(inet_pton(AF_INET6, text.c_str(), read_back.data()) == 1 && read_back == bytes);

  platform::IpAddress v4{platform::IpAddress::Family::v4, {bytes[0], bytes[1], bytes[2], bytes[3]}};
  text = platform::ip_text(v4);
  read_back = {};
  check(text.size() <= 15);
  check(inet_pton(AF_INET, text.c_str(), read_back.data()) == 1 && read_back == v4.bytes);

  platform::MacAddress mac{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]};
  text = platform::mac_text(mac);
  platform::MacAddress mac_back{};
  check(text.size() == 17);
  check(std::sscanf(text.c_str(), "%2hhx:%2hhx:%2hhx:%2hhx:%2hhx:%2hhx", &mac_back[0], &mac_back[1],
                    &mac_back[2], &mac_back[3], &mac_back[4], &mac_back[5]) == 6 &&
        mac_back == mac);

  // The mask of as many leading one bits as the bytes begin with: when it
  // is the bytes themselves, that count is the prefix length, else there
  // is none. The input's length picks IPv4 or IPv6 masks.
  std::size_t size = input.size() < 8 ? 4 : 16;
  unsigned ones = 0;
  while (ones < size * 8 && (bytes[ones / 8] & (0x80 >> (ones % 8))) != 0) ++ones;
  std::array<std::uint8_t, 16> mask{};
  for (unsigned bit = 0; bit < ones; ++bit) mask[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
  bool contiguous = std::memcmp(mask.data(), bytes.data(), size) == 0;
  check(platform::prefix_length(std::span(bytes).first(size)) == (contiguous ? ones : 0));
}

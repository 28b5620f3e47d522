// Network addresses as values, and their text forms.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// An IPv4 address (the first 4 bytes, the rest zero) or an IPv6 address
// (16 bytes, without a scope identifier), in network byte order.
struct IpAddress {
  enum class Family : std::uint8_t { v4, v6 };
  Family family = Family::v4;
  std::array<std::uint8_t, 16> bytes{};

  bool operator==(const IpAddress&) const = default;
};

// An address of an interface with its prefix length (0 to 32 for IPv4, 0 to
// 128 for IPv6).
struct AddressEntry {
  IpAddress address;
  std::uint8_t prefix_length = 0;

  bool operator==(const AddressEntry&) const = default;
};

// A hardware address; all zero when there is none.
using MacAddress = std::array<std::uint8_t, 6>;

// The prefix length a netmask stands for: its count of leading one bits
// when those are all its one bits, and 0 when a one bit follows a zero bit
// (255.0.255.0 is no prefix).
std::uint8_t prefix_length(std::span<const std::uint8_t> netmask);

// Six bytes as two lower-case hexadecimal digits each, joined by ':'
// ("00:1a:2b:3c:4d:5e").
std::string mac_text(const MacAddress& mac);

// IPv4: dotted decimal without leading zeros ("192.168.1.20").
// IPv6: the canonical form of RFC 5952: lower-case groups without leading
// zeros; the longest run of two or more zero groups (the first of equally
// long runs) written "::", a lone zero group "0"; an IPv4-mapped address
// (80 zero bits, then 16 one bits) as "::ffff:" and dotted decimal. No other
// address is written in mixed notation, and no scope suffix is added.
std::string ip_text(const IpAddress& address);

}  // namespace platform

// The attributes of an interface in sys/class/net/<device>/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// Each attribute absent when its file cannot be read or does not parse: the
// kernel refuses to read `carrier`, `speed`, `duplex`, `dormant` and
// `name_assign_type` (EINVAL) of an interface that is down or whose driver
// does not say, and a virtual device's `speed` may be -1. Named after the
// files (sysfs-class-net in the kernel's ABI documents).
struct LinkState {
  std::optional<std::string> operstate;  // "up", "down", "unknown", "dormant", ...
  std::optional<bool> carrier;
  std::optional<std::uint64_t> mtu;
  // `speed` in Mbit/s when it is a real speed (not negative).
  std::optional<std::uint64_t> speed_mbps;
  std::optional<std::string> address;  // "02:42:ac:11:00:02"

  // `speed` as written, -1 ("unknown") included.
  std::optional<std::int64_t> speed;
  std::optional<std::string> broadcast;  // "ff:ff:ff:ff:ff:ff"
  std::optional<std::string> duplex;     // "full", "half", "unknown"
  // `ifalias`: the administrator's description; empty when none is set.
  std::optional<std::string> ifalias;
  std::optional<std::uint64_t> addr_assign_type;  // NET_ADDR_PERM 0, _RANDOM 1, _STOLEN 2, _SET 3
  std::optional<std::uint64_t> carrier_changes;
  std::optional<std::uint64_t> carrier_up_count;
  std::optional<std::uint64_t> carrier_down_count;
  std::optional<std::uint64_t> dev_id;  // written in hexadecimal, "0x0"
  std::optional<std::uint64_t> dormant;
  std::optional<std::uint64_t> flags;  // IFF_* bits, written in hexadecimal, "0x1003"
  std::optional<std::uint64_t> ifindex;
  std::optional<std::uint64_t> iflink;
  std::optional<std::uint64_t> link_mode;
  std::optional<std::uint64_t> name_assign_type;  // NET_NAME_ENUM 1, _PREDICTABLE 2, _USER 3, ...
  std::optional<std::uint64_t> netdev_group;
  std::optional<std::uint64_t> type;  // ARPHRD_*: 1 Ethernet, 772 loopback
  std::optional<std::uint64_t> tx_queue_len;
  // statistics/rx_nohandler: packets dropped for want of a protocol handler.
  std::optional<std::uint64_t> rx_nohandler;
};

// The one-line value of a sysfs attribute: the text without the line feed
// and blanks around it; nothing when that leaves nothing.
std::optional<std::string_view> parse_attribute_word(std::string_view text);

// A numeric attribute: an unsigned decimal, or "0x" followed by hexadecimal
// digits (`dev_id`, `flags`), within 64 bits; nothing for anything else.
std::optional<std::uint64_t> parse_attribute_number(std::string_view text);

// `carrier`: "1" is true, "0" false; nothing for anything else.
std::optional<bool> parse_carrier(std::string_view text);

// `speed` in Mbit/s: an unsigned decimal. Nothing for a negative value (the
// kernel's -1, "unknown") or anything else.
std::optional<std::uint64_t> parse_speed(std::string_view text);

// `speed` as written: a decimal with an optional '-', within 64 signed bits.
std::optional<std::int64_t> parse_signed_speed(std::string_view text);

// Reads the attributes of `device` from the open directory sys/class/net
// (`net`): the device's directory opened once, each attribute one openat in
// it, into the text buffer reused.
LinkState read_link_state(const Os& os, const Dir& net, std::string_view device,
                          std::string& text);

}  // namespace platform

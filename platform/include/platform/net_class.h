// The state attributes of an interface in sys/class/net/<device>/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// Each attribute absent when its file cannot be read or does not parse: the
// kernel refuses to read `carrier` and `speed` (EINVAL) of an interface that
// is down, and a virtual device's `speed` may be -1.
struct LinkState {
  std::optional<std::string> operstate;  // "up", "down", "unknown", "dormant", ...
  std::optional<bool> carrier;
  std::optional<std::uint64_t> mtu;
  std::optional<std::uint64_t> speed_mbps;
  std::optional<std::string> address;  // "02:42:ac:11:00:02"
};

// The one-line value of a sysfs attribute: the text without the line feed
// and blanks around it; nothing when that leaves nothing.
std::optional<std::string_view> parse_attribute_word(std::string_view text);

// `carrier`: "1" is true, "0" false; nothing for anything else.
std::optional<bool> parse_carrier(std::string_view text);

// `speed` in Mbit/s: an unsigned decimal. Nothing for a negative value (the
// kernel's -1, "unknown") or anything else.
std::optional<std::uint64_t> parse_speed(std::string_view text);

// Reads the attributes of `device` from the open directory sys/class/net
// (`net`), one openat each, text buffer reused.
LinkState read_link_state(const Os& os, const Dir& net, std::string_view device,
                          std::string& text);

}  // namespace platform

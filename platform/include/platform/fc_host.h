// sys/class/fc_host/: the Fibre Channel host adapters, what each says of its
// port and its port's statistics.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The attributes as written, trimmed ("0x1000e0071bce95f2", "16 Gbit",
// "Online"), absent when the driver has no such file; the statistics/
// counters by file name, from the kernel's hexadecimal, but for those the
// driver does not count (written as all ones, 0xffffffffffffffff).
struct FcHost {
  std::string name;  // "host0"
  std::optional<std::string> speed, port_state, port_type, symbolic_name, node_name, port_id, port_name,
      fabric_name, dev_loss_tmo, supported_classes, supported_speeds;
  std::vector<std::pair<std::string, std::uint64_t>> statistics;  // by name
};

// A statistics file's text: "0x" and hexadecimal digits, within 64 bits.
std::optional<std::uint64_t> parse_fc_counter(std::string_view text);

// Reads every host of sys/class/fc_host into `out` (replaced), by name. A
// machine without Fibre Channel (no such class) reads as none. Unreadable
// when the class cannot be listed, a host's directory opened or a
// statistics file read; malformed when a statistics file is not a counter.
// Every host is read as far as it goes either way.
Source read_fc_hosts(const Os& os, std::vector<FcHost>& out);

}  // namespace platform

// The bonding driver's masters and their slaves, under sys/class/net/
// (the kernel's Documentation/networking/bonding.rst): `bonding_masters`
// names the masters, each master's bonding/slaves its slaves, and each
// slave's bonding_slave/mii_status says whether its link is up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct BondingSlave {
  std::string name;                       // "eth0"
  std::optional<std::string> mii_status;  // "up", "down", "going down", "going back"
};

struct BondingMaster {
  std::string name;  // "bond0"
  std::vector<BondingSlave> slaves;  // in the order the master lists them
};

// The names of a `bonding_masters` or bonding/slaves text: its
// blank-separated words, views into `text`.
std::vector<std::string_view> parse_bonding_names(std::string_view text);

// Reads sys/class/net/bonding_masters and every master's slaves into `out`
// (replaced), in the order the file lists them. Without the bonding driver
// there is no such file: no masters, no failure. A slave's status is read
// through the master's link to it, lower_<slave> (slave_<slave> before
// Linux 4.13). Unreadable when bonding_masters, a master's slaves or a
// slave's status cannot be read.
Source read_bonding(const Os& os, std::vector<BondingMaster>& out);

}  // namespace platform

// The interfaces' attributes from one routing-socket dump (RTM_GETLINK):
// what sys/class/net/<device>/ holds in twenty files per interface, in one
// answer for all of them. What the dump lacks (the speed and duplex, which
// come from the driver; the address and name assignment types; dev_id; the
// device flags without the operational bits) is read from sysfs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net_class.h"
#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// One RTM_NEWLINK message: the interface's name and the attributes the dump
// gives, named as sysfs names them (each as sysfs would read it: `carrier`
// and `dormant` absent for an interface that is not up, `ifalias` empty
// when none is set, `iflink` the interface's own index when it has no
// lower link).
struct LinkMessage {
  std::string name;
  LinkState state;
  bool up = false;  // IFF_UP: the kernel answers speed and duplex only then
};

// Parses the bytes of a dump (netlink messages, aligned as the kernel
// writes them) into `out` (replaced): one entry per RTM_NEWLINK message
// that names its interface. Malformed when a message or an attribute runs
// past the bytes it has; the messages before it are kept.
Source parse_link_dump(std::string_view bytes, std::vector<LinkMessage>& out);

// The attributes of `device` as read_link_state gives them, from the dump's
// message of that name (`link`) and the few sysfs files the dump lacks, read
// in sys/class/net/<device>/ of `net`; nothing at all, as sysfs alone gives,
// when that directory cannot be opened.
LinkState link_state_from_dump(const Os& os, const Dir& net, std::string_view device,
                               const LinkMessage& link, std::string& text);

// Asks the dump through the seam into `bytes` and parses it into `out`.
Source read_link_dump(const Os& os, std::string& bytes, std::vector<LinkMessage>& out);

}  // namespace platform

// A routing-socket dump of any bytes: no read past them, at most one link
// per message header and body the bytes can hold, each named without a NUL,
// each with the index its message gives and a lower link; a carrier or a
// dormant state only for an interface that is up.
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <string>
#include <vector>

#include "fuzz.h"
#include "platform/net_link.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::LinkMessage> links;
  platform::parse_link_dump(input, links);
  check(links.size() <= input.size() / (sizeof(struct nlmsghdr) + sizeof(struct ifinfomsg)));
  for (const platform::LinkMessage& l : links) {
    check(!l.name.empty() && l.name.find('\0') == std::string::npos && l.name.size() < input.size());
    check(l.state.ifindex.has_value() && l.state.iflink.has_value() && l.state.ifalias.has_value());
    if (!l.up) check(!l.state.carrier && !l.state.dormant);
    if (l.state.address) check(l.state.address->empty() || l.state.address->size() % 3 == 2);
  }
}

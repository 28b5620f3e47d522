#include "platform/net_link.h"

#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstring>

namespace platform {
namespace {

// RFC 2863 operational states, as sysfs spells them (IF_OPER_*).
constexpr std::string_view kOperStates[] = {"unknown", "notpresent",     "down", "lowerlayerdown",
                                            "testing", "dormant", "up"};

constexpr std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

template <class T>
bool take(std::string_view data, T& out) {
  if (data.size() < sizeof(T)) return false;
  std::memcpy(&out, data.data(), sizeof(T));
  return true;
}

std::optional<std::uint64_t> u32_of(std::string_view payload) {
  std::uint32_t v = 0;
  if (!take(payload, v)) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> u8_of(std::string_view payload) {
  if (payload.empty()) return std::nullopt;
  return static_cast<unsigned char>(payload[0]);
}

// A hardware address as sysfs writes it: lower-case hexadecimal bytes
// joined by ':'.
std::string hardware_address(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ':';
    auto b = static_cast<unsigned char>(bytes[i]);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// A text attribute: up to its terminating NUL.
std::string text_of(std::string_view payload) {
  return std::string(payload.substr(0, payload.find('\0')));
}

bool parse_link(std::string_view body, LinkMessage& link) {
  struct ifinfomsg info {};
  if (!take(body, info)) return false;
  LinkState& s = link.state;
  s.ifindex = static_cast<std::uint32_t>(info.ifi_index);
  s.type = info.ifi_type;
  bool up = (info.ifi_flags & IFF_UP) != 0;
  link.up = up;
  std::optional<std::uint64_t> lower;
  std::optional<std::uint64_t> carrier;
  s.ifalias = std::string();
  std::string_view attrs = body.substr(std::min(body.size(), align4(sizeof info)));
  while (attrs.size() >= sizeof(struct rtattr)) {
    struct rtattr a {};
    take(attrs, a);
    if (a.rta_len < sizeof a || a.rta_len > attrs.size()) return false;
    std::string_view payload = attrs.substr(sizeof a, a.rta_len - sizeof a);
    switch (a.rta_type) {
      case IFLA_IFNAME: link.name = text_of(payload); break;
      case IFLA_MTU: s.mtu = u32_of(payload); break;
      case IFLA_TXQLEN: s.tx_queue_len = u32_of(payload); break;
      case IFLA_LINK: lower = u32_of(payload); break;
      case IFLA_GROUP: s.netdev_group = u32_of(payload); break;
      case IFLA_LINKMODE: s.link_mode = u8_of(payload); break;
      case IFLA_CARRIER: carrier = u8_of(payload); break;
      case IFLA_CARRIER_CHANGES: s.carrier_changes = u32_of(payload); break;
      case IFLA_CARRIER_UP_COUNT: s.carrier_up_count = u32_of(payload); break;
      case IFLA_CARRIER_DOWN_COUNT: s.carrier_down_count = u32_of(payload); break;
      case IFLA_IFALIAS: s.ifalias = text_of(payload); break;
      case IFLA_ADDRESS: s.address = hardware_address(payload); break;
      case IFLA_BROADCAST: s.broadcast = hardware_address(payload); break;
      case IFLA_OPERSTATE:
        if (std::optional<std::uint64_t> o = u8_of(payload); o && *o < std::size(kOperStates)) {
          s.operstate = std::string(kOperStates[*o]);
        }
        break;
      case IFLA_STATS64: {
        struct rtnl_link_stats64 stats {};
        // Kernels before 4.6 end the record before rx_nohandler.
        if (payload.size() >= offsetof(struct rtnl_link_stats64, rx_nohandler) + sizeof(__u64)) {
          std::memcpy(&stats, payload.data(), std::min(payload.size(), sizeof stats));
          s.rx_nohandler = stats.rx_nohandler;
        }
        break;
      }
      default: break;
    }
    attrs = attrs.substr(std::min(attrs.size(), align4(a.rta_len)));
  }
  // sysfs gives the lower link or the interface's own index, and refuses
  // carrier and dormant of an interface that is not up.
  s.iflink = lower ? lower : s.ifindex;
  if (up) {
    if (carrier) s.carrier = *carrier != 0;
    s.dormant = (info.ifi_flags & IFF_DORMANT) != 0 ? 1 : 0;
  }
  return true;
}

}  // namespace

Source parse_link_dump(std::string_view bytes, std::vector<LinkMessage>& out) {
  out.clear();
  while (!bytes.empty()) {
    struct nlmsghdr h {};
    if (!take(bytes, h) || h.nlmsg_len < sizeof h || h.nlmsg_len > bytes.size()) {
      return Source::malformed_text();
    }
    if (h.nlmsg_type == NLMSG_DONE) break;
    if (h.nlmsg_type == RTM_NEWLINK) {
      LinkMessage link;
      if (!parse_link(bytes.substr(sizeof h, h.nlmsg_len - sizeof h), link)) {
        return Source::malformed_text();
      }
      if (!link.name.empty()) out.push_back(std::move(link));
    }
    bytes = bytes.substr(std::min(bytes.size(), align4(h.nlmsg_len)));
  }
  return Source::read_ok();
}

LinkState link_state_from_dump(const Os& os, const Dir& net, std::string_view device,
                               const LinkMessage& link, std::string& text) {
  // As sysfs alone: an interface without its directory has no state, so
  // that both ways give the same figures whatever sys/class/net holds.
  Dir dir = os.open_dir_at(net, device);
  if (!dir.is_open()) return {};
  LinkState state = link.state;
  auto read = [&](std::string_view name) { return os.read_file_at(dir, name, text); };
  auto number = [&](std::string_view name) -> std::optional<std::uint64_t> {
    if (!read(name)) return std::nullopt;
    return parse_attribute_number(text);
  };
  // sysfs refuses the driver's speed and duplex (EINVAL) of an interface
  // that is not up: not asked.
  if (link.up && read("speed")) {
    state.speed = parse_signed_speed(text);
    if (state.speed && *state.speed >= 0) state.speed_mbps = static_cast<std::uint64_t>(*state.speed);
  }
  if (link.up && read("duplex")) {
    if (std::optional<std::string_view> w = parse_attribute_word(text)) state.duplex = std::string(*w);
  }
  state.addr_assign_type = number("addr_assign_type");
  state.name_assign_type = number("name_assign_type");
  state.dev_id = number("dev_id");
  // The dump's flags hold the operational bits (running, lower up,
  // dormant) and only the promiscuous and all-multicast modes a user
  // asked for: sysfs has the device's own.
  state.flags = number("flags");
  return state;
}

Source read_link_dump(const Os& os, std::string& bytes, std::vector<LinkMessage>& out) {
  if (!os.netlink_dump(RTM_GETLINK, bytes)) {
    Source failed = Source::unreadable_now();
    out.clear();
    return failed;
  }
  return parse_link_dump(bytes, out);
}

}  // namespace platform

// The network group: /proc/net/dev with each interface's state from
// sys/class/net/<device>/, most of it from one routing-socket dump of every
// interface where the machine's own kernel files are read.
#include <algorithm>

#include "counters.h"
#include "figures.h"
#include "platform/net_class.h"
#include "platform/net_dev.h"
#include "platform/net_link.h"

namespace system_info_counters {
namespace {

// `speed` is in Mbit/s: 10^6 / 8 bytes per second each.
constexpr double kBytesPerMegabit = 125'000;

}  // namespace

std::vector<NetworkCounters> read_network(const platform::Os& os, Failures& failures,
                                          std::span<const std::string> unread, bool dump) {
  std::vector<platform::NetDevCounters> lines;
  failures.note("proc/net/dev", platform::read_net_dev(os, lines));
  std::vector<NetworkCounters> out;
  out.reserve(lines.size());
  platform::Dir net = lines.empty() ? platform::Dir{} : os.open_dir("sys/class/net");
  // Without the directory no interface's state is known: each is left
  // absent (no "down" said of an interface that may well be up).
  if (!lines.empty() && !net.is_open()) {
    failures.note("sys/class/net", platform::Source::unreadable_now());
  }
  std::string text;
  // The dump answers for all interfaces in one call, where sysfs takes a
  // score of files each (about three times the time); a dump that fails
  // (no routing socket in this sandbox) leaves sysfs to answer alone.
  std::vector<platform::LinkMessage> links;
  if (dump && !lines.empty() && net.is_open()) {
    std::string bytes;
    if (!platform::read_link_dump(os, bytes, links).ok()) links.clear();
  }
  auto in_dump = [&](std::string_view device) -> const platform::LinkMessage* {
    for (const platform::LinkMessage& l : links) {
      if (l.name == device) return &l;
    }
    return nullptr;
  };
  for (platform::NetDevCounters& c : lines) {
    platform::LinkState link;
    const platform::LinkMessage* message = in_dump(c.device);
    if (!std::binary_search(unread.begin(), unread.end(), c.device)) {
      link = message ? platform::link_state_from_dump(os, net, c.device, *message, text)
                     : platform::read_link_state(os, net, c.device, text);
    } else if (message) {
      link.rx_nohandler = message->state.rx_nohandler;  // a counter, not the costly state
    }
    std::optional<double> speed = number(link.speed_mbps);
    if (speed) *speed *= kBytesPerMegabit;
    auto d = [](std::uint64_t n) { return number(n); };
    out.push_back(NetworkCounters{
        .device = std::move(c.device),
        .up = link.operstate ? std::optional<bool>(*link.operstate == "up") : std::nullopt,
        .operState = std::move(link.operstate),
        .carrier = link.carrier,
        .mtu = number(link.mtu),
        .speedBytes = speed,
        .address = std::move(link.address),
        .speedMbps = link.speed ? std::optional<double>(static_cast<double>(*link.speed)) : std::nullopt,
        .broadcast = std::move(link.broadcast),
        .duplex = std::move(link.duplex),
        .ifalias = std::move(link.ifalias),
        .addressAssignType = number(link.addr_assign_type),
        .carrierChanges = number(link.carrier_changes),
        .carrierUpChanges = number(link.carrier_up_count),
        .carrierDownChanges = number(link.carrier_down_count),
        .deviceId = number(link.dev_id),
        .dormant = number(link.dormant),
        .flags = number(link.flags),
        .ifaceId = number(link.ifindex),
        .ifaceLink = number(link.iflink),
        .ifaceLinkMode = number(link.link_mode),
        .nameAssignType = number(link.name_assign_type),
        .netDevGroup = number(link.netdev_group),
        .protocolType = number(link.type),
        .transmitQueueLength = number(link.tx_queue_len),
        .receiveBytes = d(c.receive_bytes),
        .receivePackets = d(c.receive_packets),
        .receiveErrors = d(c.receive_errors),
        .receiveDropped = d(c.receive_dropped),
        .receiveFifo = d(c.receive_fifo),
        .receiveFrame = d(c.receive_frame),
        .receiveCompressed = d(c.receive_compressed),
        .receiveMulticast = d(c.receive_multicast),
        .transmitBytes = d(c.transmit_bytes),
        .transmitPackets = d(c.transmit_packets),
        .transmitErrors = d(c.transmit_errors),
        .transmitDropped = d(c.transmit_dropped),
        .transmitFifo = d(c.transmit_fifo),
        .transmitCollisions = d(c.transmit_collisions),
        .transmitCarrier = d(c.transmit_carrier),
        .transmitCompressed = d(c.transmit_compressed),
        .receiveNohandler = number(link.rx_nohandler),
    });
  }
  return out;
}

std::vector<NetworkCounters> read_network(Reading& r) {
  // The dump is of the running kernel: not for a tree of files read under
  // another root.
  bool own_root = r.options.root.empty() || r.options.root == "/";
  return read_network(r.os, r.failures, r.options.links_unread, own_root);
}

}  // namespace system_info_counters

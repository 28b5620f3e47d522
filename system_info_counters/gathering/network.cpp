// The network group: /proc/net/dev with each interface's state from
// sys/class/net/<device>/.
#include <algorithm>

#include "counters.h"
#include "figures.h"
#include "platform/net_class.h"
#include "platform/net_dev.h"

namespace system_info_counters {
namespace {

// `speed` is in Mbit/s: 10^6 / 8 bytes per second each.
constexpr double kBytesPerMegabit = 125'000;

}  // namespace

std::vector<NetworkCounters> read_network(const platform::Os& os, Failures& failures,
                                          std::span<const std::string> unread) {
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
  for (platform::NetDevCounters& c : lines) {
    platform::LinkState link;
    if (!std::binary_search(unread.begin(), unread.end(), c.device)) {
      link = platform::read_link_state(os, net, c.device, text);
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
    });
  }
  return out;
}

std::vector<NetworkCounters> read_network(Reading& r) {
  return read_network(r.os, r.failures, r.options.links_unread);
}

}  // namespace system_info_counters

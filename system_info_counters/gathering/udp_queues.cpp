// The udp_queues group: the bytes queued on the UDP sockets of each family.
#include "platform/net_udp.h"

#include "figures.h"
#include "optional_source.h"
#include "udp_queues.h"

namespace system_info_counters {

UdpQueuesCounters read_udp_queues(Reading& r) {
  UdpQueuesCounters u;
  std::string text;
  std::optional<platform::UdpQueues> q;
  note_unless_missing(r.failures, "proc/net/udp", platform::read_net_udp(r.os, text, q));
  if (q) {
    u.v4Tx = number(q->tx);
    u.v4Rx = number(q->rx);
  }
  note_unless_missing(r.failures, "proc/net/udp6", platform::read_net_udp6(r.os, text, q));
  if (q) {
    u.v6Tx = number(q->tx);
    u.v6Rx = number(q->rx);
  }
  return u;
}

}  // namespace system_info_counters

// The fibrechannel group: sys/class/fc_host.
#include "fibrechannel.h"

#include "figures.h"
#include "platform/fc_host.h"

namespace system_info_counters {

// The hosts are read into a local list first, so their strings can be moved into the records
// instead of copied.
std::vector<FibrechannelCounters> read_fibrechannel(Reading& r) {
  std::vector<platform::FcHost> hosts;
  r.failures.note("sys/class/fc_host", platform::read_fc_hosts(r.os, hosts));
  std::vector<FibrechannelCounters> out;
  out.reserve(hosts.size());
  for (platform::FcHost& h : hosts) {
    // Filled by position, so the order must follow the members of FibrechannelCounters. The last,
    // empty braces are the statistics, which are added below.
    FibrechannelCounters c{std::move(h.name),          std::move(h.speed),        std::move(h.port_state),
                           std::move(h.port_type),     std::move(h.symbolic_name), std::move(h.node_name),
                           std::move(h.port_id),       std::move(h.port_name),    std::move(h.fabric_name),
                           std::move(h.dev_loss_tmo),  std::move(h.supported_classes),
                           std::move(h.supported_speeds), {}};
    c.statistics.entries.reserve(h.statistics.size());
    // The entries keep the order in which the host's statistics are listed.
    for (auto& [name, value] : h.statistics) c.statistics.entries.emplace_back(std::move(name), number(value));
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace system_info_counters

// The bonding group: sys/class/net/bonding_masters and the masters' slaves.
#include "bonding.h"

#include "platform/bonding.h"

namespace system_info_counters {

// Masters and their slaves keep the order in which the platform reader lists them. A read failure
// goes to `r.failures`, and masters already collected are still returned.
std::vector<BondingCounters> read_bonding(Reading& r) {
  std::vector<platform::BondingMaster> masters;
  r.failures.note("sys/class/net/bonding_masters", platform::read_bonding(r.os, masters));
  std::vector<BondingCounters> out;
  out.reserve(masters.size());
  for (platform::BondingMaster& m : masters) {
    BondingCounters b;
    b.master = std::move(m.name);
    // A master without slaves is kept, with an empty list.
    for (platform::BondingSlave& s : m.slaves) {
      b.slaves.push_back(BondingSlaveCounters{std::move(s.name), std::move(s.mii_status)});
    }
    out.push_back(std::move(b));
  }
  return out;
}

}  // namespace system_info_counters

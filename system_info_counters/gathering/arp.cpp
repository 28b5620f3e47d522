// The arp group: the neighbour entries of each interface.
#include "platform/net_arp.h"

#include "figures.h"
#include "optional_source.h"
#include "arp.h"

namespace system_info_counters {

std::vector<ArpCounters> read_arp(Reading& r) {
  std::vector<ArpCounters> out;
  std::string text;
  std::vector<platform::ArpDevice> devices;
  note_unless_missing(r.failures, "proc/net/arp", platform::read_net_arp(r.os, text, devices));
  out.reserve(devices.size());
  // The name is copied into a string of its own, since `text` and `devices` both end with this
  // function. With no devices the result is empty.
  for (const platform::ArpDevice& d : devices) out.push_back(ArpCounters{std::string(d.device), number(d.entries)});
  return out;
}

}  // namespace system_info_counters

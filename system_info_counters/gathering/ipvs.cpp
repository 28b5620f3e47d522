// The ipvs group: /proc/net/ip_vs_stats and /proc/net/ip_vs.
#include "ipvs.h"

#include "figures.h"
#include "optional_source.h"
#include "platform/ip_vs.h"

namespace system_info_counters {

IpvsCounters read_ipvs(Reading& r) {
  IpvsCounters v;
  std::string text;
  platform::IpvsStats stats;
  platform::Source source = platform::read_ip_vs_stats(r.os, text, stats);
  note_unless_missing(r.failures, "proc/net/ip_vs_stats", source);
  // The stats object is not an optional and cannot show that nothing was read. This check keeps
  // its initial values from being reported as totals.
  if (source.ok()) {
    v.connections = number(stats.connections);
    v.incomingPackets = number(stats.incoming_packets);
    v.outgoingPackets = number(stats.outgoing_packets);
    v.incomingBytes = number(stats.incoming_bytes);
    v.outgoingBytes = number(stats.outgoing_bytes);
  }
  std::vector<platform::IpvsBackend> backends;
  // Read whatever became of the totals: a failure there does not keep the real servers from being
  // listed.
  note_unless_missing(r.failures, "proc/net/ip_vs", platform::read_ip_vs(r.os, text, backends));
  v.backends.reserve(backends.size());
  for (const platform::IpvsBackend& b : backends) {
    // The values are matched to the members by position, in their order of declaration. Several
    // neighbours are doubles, so a swapped pair would still compile and report wrong figures.
    v.backends.push_back(IpvsBackendCounters{
        std::string(b.proto), b.local_address ? platform::ip_text(*b.local_address) : std::string(),
        number(b.local_port), std::string(b.local_mark), platform::ip_text(b.remote_address), number(b.remote_port),
        number(b.weight), number(b.active_connections), number(b.inactive_connections)});
  }
  return v;
}

}  // namespace system_info_counters

// The netstat group: the protocol counters of /proc/net/netstat,
// /proc/net/snmp and /proc/net/snmp6 under "<Prefix>_<Name>".
#include "platform/net_snmp.h"
#include "platform/net_snmp6.h"

#include "optional_source.h"
#include "netstat.h"

namespace system_info_counters {

NetstatCounters read_netstat(Reading& r) {
  NetstatCounters n;
  std::string text;
  std::vector<platform::NetStatField> fields;
  using Read = platform::Source (*)(const platform::Os&, std::string&, std::vector<platform::NetStatField>&);
  struct File {
    std::string_view path;
    Read read;
  };
  static constexpr File kFiles[] = {
      {"proc/net/netstat", platform::read_net_netstat},
      {"proc/net/snmp", platform::read_net_snmp},
      {"proc/net/snmp6", platform::read_net_snmp6},
  };
  for (const File& file : kFiles) {
    // The names are views into `text`, copied before the next file is read.
    fields.clear();
    platform::Source source = file.read(r.os, text, fields);
    note_unless_missing(r.failures, file.path, source);
    if (!source.ok()) continue;
    for (const platform::NetStatField& f : fields) {
      std::string key;
      key.reserve(f.prefix.size() + 1 + f.name.size());
      key.append(f.prefix).append(1, '_').append(f.name);
      n.entries.emplace_back(std::move(key), f.value);
    }
  }
  return n;
}

}  // namespace system_info_counters

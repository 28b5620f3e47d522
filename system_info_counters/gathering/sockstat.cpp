// The sockstat group: /proc/net/sockstat and sockstat6 under the node
// exporter's names, with TCP's and UDP's memory also in bytes.
#include <unistd.h>

#include <cerrno>

#include "platform/net_sockstat.h"

#include "optional_source.h"
#include "sockstat.h"

namespace system_info_counters {
namespace {

// The keys of a protocol's line that are reported; others a later kernel
// may add are not.
bool reported(std::string_view key) {
  return key == "inuse" || key == "orphan" || key == "tw" || key == "alloc" || key == "mem" ||
         key == "memory";
}

}  // namespace

SockstatCounters read_sockstat(Reading& r) {
  SockstatCounters s;
  std::string text;
  std::vector<platform::SockstatField> fields;
  std::optional<double> page_size;
  using Read = platform::Source (*)(const platform::Os&, std::string&, std::vector<platform::SockstatField>&);
  struct File {
    std::string_view path;
    Read read;
  };
  static constexpr File kFiles[] = {
      {"proc/net/sockstat", platform::read_net_sockstat},
      {"proc/net/sockstat6", platform::read_net_sockstat6},
  };
  for (const File& file : kFiles) {
    fields.clear();
    platform::Source source = file.read(r.os, text, fields);
    note_unless_missing(r.failures, file.path, source);
    if (!source.ok()) continue;
    for (const platform::SockstatField& f : fields) {
      double value = static_cast<double>(f.value);
      if (f.protocol == "sockets") {
        if (f.key == "used") s.entries.emplace_back("sockets_used", value);
        continue;
      }
      if (!reported(f.key)) continue;
      std::string name(f.protocol);
      name.append(1, '_').append(f.key);
      s.entries.emplace_back(name, value);
      if (f.key != "mem") continue;
      // mem is in pages.
      if (!page_size) {
        errno = 0;
        long size = r.os.sysconf(_SC_PAGESIZE);
        if (size <= 0) {
          r.failures.note_call("sysconf", errno != 0 ? errno : EINVAL);
          page_size = 0;
        } else {
          page_size = static_cast<double>(size);
        }
      }
      if (*page_size > 0) s.entries.emplace_back(name + "_bytes", value * *page_size);
    }
  }
  return s;
}

}  // namespace system_info_counters

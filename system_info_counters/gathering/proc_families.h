// The parts of the groups read from /proc for the node exporter's
// collectors of the same names, and their readers. Every figure is a double;
// a file the machine lacks leaves its figures absent (an empty list or
// object), noting nothing.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/vmstat, every line under the kernel's name.
using VmstatCounters = Entries;
VmstatCounters read_vmstat(Reading& r);

// /proc/net/netstat, /proc/net/snmp, then /proc/net/snmp6, every counter
// named "<Prefix>_<Name>" ("TcpExt_SyncookiesSent", "Ip6_InOctets": the
// snmp6 names split after their first '6').
using NetstatCounters = Entries;
NetstatCounters read_netstat(Reading& r);

// /proc/net/sockstat then sockstat6: "sockets_used", then per protocol
// "<PROTOCOL>_<key>" for inuse, orphan, tw, alloc, mem (pages) and memory
// (bytes), and "<PROTOCOL>_mem_bytes", mem times the page size.
using SockstatCounters = Entries;
SockstatCounters read_sockstat(Reading& r);

// /proc/sys/fs/file-nr.
struct FilefdCounters {
  std::optional<double> allocated, maximum;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("allocated", &FilefdCounters::allocated), field("maximum", &FilefdCounters::maximum)};
  }
};
FilefdCounters read_filefd(Reading& r);

// /proc/sys/kernel/random/entropy_avail and poolsize, in bits.
struct EntropyCounters {
  std::optional<double> availableBits, poolSizeBits;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("availableBits", &EntropyCounters::availableBits),
                      field("poolSizeBits", &EntropyCounters::poolSizeBits)};
  }
};
EntropyCounters read_entropy(Reading& r);

// The connection tracker: /proc/sys/net/netfilter/nf_conntrack_count and
// _max, and /proc/net/stat/nf_conntrack's columns summed over processors.
struct ConntrackCounters {
  std::optional<double> entries, entriesLimit;
  std::optional<double> found, invalid, ignore, insert, insertFailed, drop, earlyDrop, searchRestart;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = ConntrackCounters;
    return std::tuple{
        field("entries", &C::entries),   field("entriesLimit", &C::entriesLimit),
        field("found", &C::found),       field("invalid", &C::invalid),
        field("ignore", &C::ignore),     field("insert", &C::insert),
        field("insertFailed", &C::insertFailed), field("drop", &C::drop),
        field("earlyDrop", &C::earlyDrop), field("searchRestart", &C::searchRestart),
    };
  }
};
ConntrackCounters read_conntrack(Reading& r);

// /proc/net/softnet_stat, a line per online processor in the file's order.
struct SoftnetCounters {
  double processed = 0, dropped = 0, timesSqueezed = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("processed", &SoftnetCounters::processed),
                      field("dropped", &SoftnetCounters::dropped),
                      field("timesSqueezed", &SoftnetCounters::timesSqueezed)};
  }
};
std::vector<SoftnetCounters> read_softnet(Reading& r);

// /proc/net/udp and udp6: the bytes queued on every socket, added up.
struct UdpQueuesCounters {
  std::optional<double> v4Tx, v4Rx, v6Tx, v6Rx;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = UdpQueuesCounters;
    return std::tuple{field("v4Tx", &C::v4Tx), field("v4Rx", &C::v4Rx), field("v6Tx", &C::v6Tx),
                      field("v6Rx", &C::v6Rx)};
  }
};
UdpQueuesCounters read_udp_queues(Reading& r);

// /proc/net/arp: the entries of each interface, in the order of the first.
struct ArpCounters {
  std::string device;
  double entries = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{field("device", &ArpCounters::device), field("entries", &ArpCounters::entries)};
  }
};
std::vector<ArpCounters> read_arp(Reading& r);

// /proc/pressure/{cpu,memory,io}: the seconds some task waited ("some") and
// all non-idle tasks stalled at once ("full"), since boot.
struct PressureCounters {
  std::optional<double> cpuWaitingSeconds, cpuStalledSeconds, memoryWaitingSeconds,
      memoryStalledSeconds, ioWaitingSeconds, ioStalledSeconds;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = PressureCounters;
    return std::tuple{
        field("cpuWaitingSeconds", &C::cpuWaitingSeconds),
        field("cpuStalledSeconds", &C::cpuStalledSeconds),
        field("memoryWaitingSeconds", &C::memoryWaitingSeconds),
        field("memoryStalledSeconds", &C::memoryStalledSeconds),
        field("ioWaitingSeconds", &C::ioWaitingSeconds),
        field("ioStalledSeconds", &C::ioStalledSeconds),
    };
  }
};
PressureCounters read_pressure(Reading& r);

}  // namespace system_info_counters

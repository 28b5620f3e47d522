// The groups of the node exporter's /proc collectors, read from fixture
// trees: every figure under its name, a file the machine lacks absent and no
// failure, a garbled file named.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "counters.h"
#include "process_os.h"

namespace {

namespace sc = system_info_counters;

// Gathers ten groups of /proc figures in one call to read_counters and checks them against a full
// fixture tree, an old kernel's tree, an empty one and trees with garbled files. The tests share
// proc_groups, so a group added there is gathered in all of them and must raise no failure on any
// of the trees. Named figures are turned into maps for lookup, and failures into text for
// comparison. Replacements in os.files and the page size have to be set before the gathering, as
// they shape what is read.
sc::Groups proc_groups() {
  sc::Groups g;
  for (sc::Group group : {sc::Group::vmstat, sc::Group::netstat, sc::Group::sockstat, sc::Group::filefd,
                          sc::Group::entropy, sc::Group::conntrack, sc::Group::softnet, sc::Group::udp_queues,
                          sc::Group::arp, sc::Group::pressure}) {
    g.add(group);
  }
  return g;
}

// Gives up the file's order for lookup by name. If a name came twice, the map would keep the
// first, so the size checks below count distinct names.
std::map<std::string, double> map_of(const sc::Entries& e) { return {e.entries.begin(), e.entries.end()}; }

// Gives "group code path" for each failure in the order recorded, so an empty list states that no
// group at all had trouble.
std::vector<std::string> failures_of(const sc::Counters& c) {
  std::vector<std::string> out;
  for (const sc::Failure& f : c.failures) out.push_back(f.group + " " + f.code + " " + f.path);
  return out;
}

TEST(ProcFamilies, EveryFigureOfAMachineWithEverySource) {
  test::ProcessOs os(test::fixture("proc-counter-families"));
  // Differs from the common 4096, so a page size fixed in the code would show in the *_mem_bytes
  // figures: 522 pages become 522 * 16384 = 8552448 bytes.
  os.page_size = 16384;
  sc::Counters c = sc::read_counters(os, proc_groups(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});

  std::map<std::string, double> vmstat = map_of(*c.vmstat);
  EXPECT_EQ(vmstat.size(), 11u);
  EXPECT_EQ(vmstat["pgmajfault"], 17690);
  EXPECT_EQ(c.vmstat->entries.front().first, "nr_free_pages");  // the file's order

  std::map<std::string, double> netstat = map_of(*c.netstat);
  struct Named {
    const char* name;
    double value;
  };
  // A name is the protocol, an underscore and the column, as in Tcp_MaxConn. That one is -1, which
  // shows that the sign survives.
  for (const Named& n : {Named{"TcpExt_SyncookiesSent", 101}, Named{"IpExt_InOctets", 40709618959.0},
                         Named{"Ip_Forwarding", 2}, Named{"IcmpMsg_OutType3", 412}, Named{"Tcp_MaxConn", -1},
                         Named{"Udp_RcvbufErrors", 605}, Named{"UdpLite_InErrors", 703},
                         Named{"Ip6_InOctets", 803}, Named{"Icmp6_InType1", 808},
                         Named{"UdpLite6_InErrors", 815}}) {
    EXPECT_EQ(netstat[n.name], n.value) << n.name;
  }
  // Counted after the lookups, which would have added any name that was missing, so 79 also
  // confirms that those ten were there.
  EXPECT_EQ(netstat.size(), 79u);

  std::map<std::string, double> sockstat = map_of(*c.sockstat);
  // The whole map is compared, so the IPv4 and IPv6 names must stay apart: TCP_inuse is 4 and
  // TCP6_inuse is 11.
  const std::map<std::string, double> want_sockstat = {
      {"sockets_used", 18},  {"TCP_inuse", 4},      {"TCP_orphan", 1},
      {"TCP_tw", 2},         {"TCP_alloc", 5},      {"TCP_mem", 522},
      {"TCP_mem_bytes", 522.0 * 16384}, {"UDP_inuse", 3}, {"UDP_mem", 6},
      {"UDP_mem_bytes", 6.0 * 16384},   {"UDPLITE_inuse", 7}, {"RAW_inuse", 8},
      {"FRAG_inuse", 9},     {"FRAG_memory", 10},   {"TCP6_inuse", 11},
      {"UDP6_inuse", 12},    {"UDPLITE6_inuse", 13}, {"RAW6_inuse", 14},
      {"FRAG6_inuse", 15},   {"FRAG6_memory", 16},
  };
  EXPECT_EQ(sockstat, want_sockstat);

  EXPECT_EQ(c.filefd->allocated, 1234);
  // A double cannot hold 2^63 - 1; both this literal and the figure read round to 2^63, so they
  // compare equal.
  EXPECT_EQ(c.filefd->maximum, 9223372036854775807.0);
  EXPECT_EQ(c.entropy->availableBits, 3456);
  EXPECT_EQ(c.entropy->poolSizeBits, 4096);

  const sc::ConntrackCounters& t = *c.conntrack;
  EXPECT_EQ(t.entries, 17);
  EXPECT_EQ(t.entriesLimit, 262144);
  // Pairs with want_stats by position; the loop's 8 must follow if either array grows, and the
  // index printed on failure tells which field is wrong.
  const std::optional<double> stats[] = {t.found, t.invalid, t.ignore, t.insert,
                                         t.insertFailed, t.drop, t.earlyDrop, t.searchRestart};
  const double want_stats[] = {0x202, 0x404, 0x505, 0x808, 0x909, 0xa0a, 0xb0b, 0x1010};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(stats[i], want_stats[i]) << i;

  ASSERT_EQ(c.softnet->size(), 3u);
  // The source is hexadecimal: 0x3c47f is 246911.
  EXPECT_EQ((*c.softnet)[2].processed, 0x3c47f);
  EXPECT_EQ((*c.softnet)[2].dropped, 4);
  EXPECT_EQ((*c.softnet)[2].timesSqueezed, 0xa);

  EXPECT_EQ(c.udp_queues->v4Tx, 0x110);
  EXPECT_EQ(c.udp_queues->v4Rx, 0xa02);
  EXPECT_EQ(c.udp_queues->v6Tx, 3);
  EXPECT_EQ(c.udp_queues->v6Rx, 4);

  ASSERT_EQ(c.arp->size(), 2u);
  EXPECT_EQ((*c.arp)[0].device, "eth0");
  // Entries are counted per device, so four lines of the table end up as two records.
  EXPECT_EQ((*c.arp)[0].entries, 3);
  EXPECT_EQ((*c.arp)[1].device, "wlan0");
  EXPECT_EQ((*c.arp)[1].entries, 1);

  const sc::PressureCounters& p = *c.pressure;
  // The kernel totals microseconds, so 546007542 becomes 546.007542. Plain equality needs a
  // correctly rounded division by 1e6; multiplying by 1e-6 could differ in the last bit.
  EXPECT_EQ(p.cpuWaitingSeconds, 546.007542);
  EXPECT_EQ(p.cpuStalledSeconds, 0);
  EXPECT_EQ(p.memoryWaitingSeconds, 4.000001);
  EXPECT_EQ(p.memoryStalledSeconds, 2.000002);
  EXPECT_EQ(p.ioWaitingSeconds, 29.03193);
  EXPECT_EQ(p.ioStalledSeconds, 24.849499);
}

TEST(ProcFamilies, FilesAMachineLacksAreAbsentAndNoFailure) {
  for (const char* fixture : {"proc-counter-families-old-kernel", "empty"}) {
    SCOPED_TRACE(fixture);
    test::ProcessOs os(test::fixture(fixture));
    sc::Counters c = sc::read_counters(os, proc_groups(), {});
    EXPECT_EQ(failures_of(c), std::vector<std::string>{});
    EXPECT_FALSE(c.pressure->cpuWaitingSeconds || c.pressure->memoryWaitingSeconds || c.pressure->ioWaitingSeconds);
    EXPECT_FALSE(c.udp_queues->v6Tx || c.udp_queues->v6Rx);
    std::map<std::string, double> netstat = map_of(*c.netstat);
    EXPECT_EQ(netstat.count("Ip6_InOctets"), 0u);
    EXPECT_EQ(map_of(*c.sockstat).count("TCP6_inuse"), 0u);
  }
  // Read once more outside the loop, for the figures that the old kernel does have and the empty
  // tree does not.
  test::ProcessOs old(test::fixture("proc-counter-families-old-kernel"));
  sc::Counters c = sc::read_counters(old, proc_groups(), {});
  EXPECT_EQ(map_of(*c.netstat)["Tcp_CurrEstab"], 63);
  EXPECT_EQ(c.udp_queues->v4Tx, 5);
  EXPECT_EQ(c.conntrack->searchRestart, 0x6f);
  // The list is present but empty, so the group can be dereferenced without a value to show.
  EXPECT_TRUE(c.arp->empty());
  ASSERT_EQ(c.softnet->size(), 2u);
}

TEST(ProcFamilies, AGarbledFileIsNamedAndTakesOnlyItsFigures) {
  struct Case {
    const char* path;
    const char* failure;
  };
  // The paths on the left are keys of os.files and have no leading slash; the failures on the
  // right name the same files with one.
  const Case cases[] = {
      {"proc/vmstat", "vmstat EPARSE /proc/vmstat"},
      {"proc/net/snmp", "netstat EPARSE /proc/net/snmp"},
      {"proc/net/sockstat6", "sockstat EPARSE /proc/net/sockstat6"},
      {"proc/sys/fs/file-nr", "filefd EPARSE /proc/sys/fs/file-nr"},
      {"proc/sys/kernel/random/poolsize", "entropy EPARSE /proc/sys/kernel/random/poolsize"},
      {"proc/net/stat/nf_conntrack", "conntrack EPARSE /proc/net/stat/nf_conntrack"},
      {"proc/net/softnet_stat", "softnet EPARSE /proc/net/softnet_stat"},
      {"proc/net/udp6", "udp_queues EPARSE /proc/net/udp6"},
      {"proc/net/arp", "arp EPARSE /proc/net/arp"},
      {"proc/pressure/memory", "pressure EPARSE /proc/pressure/memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    test::ProcessOs os(test::fixture("proc-counter-families"));
    os.files[c.path] = "x\n";
    sc::Counters got = sc::read_counters(os, proc_groups(), {});
    // One failure and no more, though ten groups were gathered: a garbled file must not disturb
    // another group.
    EXPECT_EQ(failures_of(got), std::vector<std::string>{c.failure});
  }
  // The neighbours of a garbled file keep their figures.
  test::ProcessOs os(test::fixture("proc-counter-families"));
  // Garbles one of several files behind the same group, twice over. Tcp_ names go with snmp, while
  // the TcpExt_ and Ip6_ names come from other files and stay; in the same way memory pressure
  // goes and io pressure stays.
  os.files["proc/net/snmp"] = "x\n";
  os.files["proc/pressure/memory"] = "x\n";
  sc::Counters got = sc::read_counters(os, proc_groups(), {});
  std::map<std::string, double> netstat = map_of(*got.netstat);
  // Checked with count() first, because a lookup by operator[] would add the name.
  EXPECT_EQ(netstat.count("Tcp_MaxConn"), 0u);
  EXPECT_EQ(netstat["TcpExt_SyncookiesSent"], 101);
  EXPECT_EQ(netstat["Ip6_InOctets"], 803);
  EXPECT_FALSE(got.pressure->memoryWaitingSeconds);
  EXPECT_EQ(got.pressure->ioStalledSeconds, 24.849499);
}

}  // namespace

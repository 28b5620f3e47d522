// The groups of the NFS client and server, IPVS and Fibre Channel, read from
// fixture trees: every figure, a machine without the source absent and no
// failure, a garbled file named and taking its own figures only.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "counters.h"
#include "process_os.h"

namespace {

namespace sc = system_info_counters;

// Gathers the NFS client, NFS server, IPVS and Fibre Channel groups through a ProcessOs over a
// fixture tree and compares what read_counters returns. Each group has one test of its good
// figures and one of an absent or garbled source. To garble a file, a test puts new text in
// os.files before it gathers, which stands in for that one file of the tree. The failures are then
// compared as text, and the figures show how much was lost: a whole file's worth for NFS and IPVS,
// a single counter for Fibre Channel.
sc::Groups groups_of(std::initializer_list<sc::Group> list) {
  sc::Groups g;
  for (sc::Group group : list) g.add(group);
  return g;
}

// Flattens each failure to "group code path", for example "nfs EPARSE /proc/net/rpc/nfs", so that
// one comparison covers the whole list: a missing, extra or reordered failure breaks it.
std::vector<std::string> failures_of(const sc::Counters& c) {
  std::vector<std::string> out;
  for (const sc::Failure& f : c.failures) out.push_back(f.group + " " + f.code + " " + f.path);
  return out;
}

// `n` numbers from `first` by `step`, as the fixtures write their calls.
std::vector<double> run(std::size_t n, double first, double step) {
  // run(22, 100, 7) gives 100, 107 and so on up to 100 + 21 * 7 = 247. As neighbours differ, a
  // list that is shifted or cut short cannot compare equal.
  std::vector<double> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(first + step * static_cast<double>(i));
  return out;
}

TEST(NfsGroup, EveryFigureOfTwoKernels) {
  struct Case {
    const char* tree;
    double packets, udp, tcp, connections, calls, retransmissions, refreshes;
    // No value means that the kernel's file has no such line, which differs from a line with an
    // empty list.
    std::optional<std::vector<double>> v2, v3, v4;
  };
  // The rows check the length as well as the figures: run(69, 5000, 3) ends at 5204 and run(48,
  // 5000, 3) at 5141, so the number of procedures must come from the file and not from a constant.
  const Case cases[] = {
      // 6.1: no NFSv2, 69 NFSv4 procedures.
      {"file-server", 0, 0, 0, 0, 1218785, 3, 1218797, std::nullopt, run(22, 100, 7), run(69, 5000, 3)},
      // 4.19: NFSv2 counted, 48 NFSv4 procedures.
      {"file-server-old-kernel", 18628, 0, 18628, 6, 4329785, 0, 4338291, run(18, 10, 7), run(22, 100, 7),
       run(48, 5000, 3)},
  };
  for (const Case& w : cases) {
    SCOPED_TRACE(w.tree);
    test::ProcessOs os(test::fixture(w.tree));
    sc::Counters c = sc::read_counters(os, groups_of({sc::Group::nfs}), {});
    EXPECT_EQ(failures_of(c), std::vector<std::string>{});
    // The group was asked for, so the record holds it; it is the fields inside that may be absent.
    const sc::NfsCounters& n = *c.nfs;
    EXPECT_EQ(n.packets, w.packets);
    EXPECT_EQ(n.udpPackets, w.udp);
    EXPECT_EQ(n.tcpPackets, w.tcp);
    EXPECT_EQ(n.tcpConnections, w.connections);
    EXPECT_EQ(n.rpcCalls, w.calls);
    EXPECT_EQ(n.rpcRetransmissions, w.retransmissions);
    EXPECT_EQ(n.rpcAuthRefreshes, w.refreshes);
    EXPECT_EQ(n.v2Calls, w.v2);
    EXPECT_EQ(n.v3Calls, w.v3);
    EXPECT_EQ(n.v4Calls, w.v4);
  }
}

TEST(NfsGroup, NoClientIsNoFailureAndAGarbledFileIsNamed) {
  test::ProcessOs none(test::fixture("empty"));
  sc::Counters c = sc::read_counters(none, groups_of({sc::Group::nfs}), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  // The operands test presence and not value, so a figure reported as 0 would fail here too.
  EXPECT_FALSE(c.nfs->rpcCalls || c.nfs->tcpPackets || c.nfs->v3Calls);

  // Not numbers, a wrong count, and lines shorter than the kernel writes.
  for (const char* bad : {"x\n", "proc3 22 1 2\n", "net 1 2 3\nrpc 1 2 3\n", "net 1 2 3 4\nrpc 1 2\n"}) {
    SCOPED_TRACE(bad);
    test::ProcessOs os(test::fixture("file-server"));
    // The key is relative to the root and has no leading slash, while the failure names the same
    // file as /proc/net/rpc/nfs.
    os.files["proc/net/rpc/nfs"] = bad;
    sc::Counters got = sc::read_counters(os, groups_of({sc::Group::nfs}), {});
    EXPECT_EQ(failures_of(got), std::vector<std::string>{"nfs EPARSE /proc/net/rpc/nfs"});
    // One bad line costs the whole file. In the last case the net line is complete and only rpc is
    // short, yet packets must be absent as well.
    EXPECT_FALSE(got.nfs->rpcCalls || got.nfs->packets || got.nfs->v3Calls);
  }
}

TEST(NfsdGroup, EveryFigureOfTwoKernels) {
  using Opt = std::optional<double>;
  struct Case {
    const char* tree;
    // Opt{} stands for a figure that the kernel does not report; a 0 in its place would demand a
    // reported zero.
    std::vector<Opt> figures;  // in the order of `figures_of` below
    std::optional<std::vector<double>> v2, v3, v4, ops;
  };
  // Lays the eighteen single figures out in the order the table uses. A field added or moved here
  // needs the same change in both rows, as the comparison goes by position.
  auto figures_of = [](const sc::NfsdCounters& n) {
    return std::vector<Opt>{n.replyCacheHits, n.replyCacheMisses, n.replyCacheNocache, n.staleFileHandles,
                            n.diskBytesRead, n.diskBytesWritten, n.threads, n.readAheadCacheSize,
                            n.readAheadCacheNotFound, n.packets, n.udpPackets, n.tcpPackets, n.tcpConnections,
                            n.rpcCalls, n.rpcBadCalls, n.rpcBadFormat, n.rpcBadAuth, n.rpcBadClient};
  };
  // The figures agree among themselves, which helps when editing a row: in the first, 1 UDP and
  // 4628 TCP packets make 4629, and the bad calls are 2 + 3 + 2 = 7.
  const Case cases[] = {
      // 6.1: no read-ahead cache line, no NFSv2, 76 NFSv4 operations.
      {"file-server",
       {12, 3405, 1217, 4, 157286400, 72864512, 8, Opt{}, Opt{}, 4629, 1, 4628, 11, 4629, 7, 2, 3, 2},
       std::nullopt, run(22, 200, 7), std::vector<double>{5, 4624}, run(76, 9000, 5)},
      // 4.19: the read-ahead cache, NFSv2, 72 operations; the thread line's seconds skipped.
      {"file-server-old-kernel",
       {0, 6, 18622, 0, 157286400, 72864, 8, 32, 41, 18628, 0, 18628, 6, 18628, 0, 0, 0, 0},
       run(18, 30, 7), run(22, 200, 7), std::vector<double>{2, 10853}, run(72, 9000, 5)},
  };
  for (const Case& w : cases) {
    SCOPED_TRACE(w.tree);
    test::ProcessOs os(test::fixture(w.tree));
    sc::Counters c = sc::read_counters(os, groups_of({sc::Group::nfsd}), {});
    EXPECT_EQ(failures_of(c), std::vector<std::string>{});
    EXPECT_EQ(figures_of(*c.nfsd), w.figures);
    EXPECT_EQ(c.nfsd->v2Calls, w.v2);
    EXPECT_EQ(c.nfsd->v3Calls, w.v3);
    EXPECT_EQ(c.nfsd->v4Calls, w.v4);
    EXPECT_EQ(c.nfsd->v4Operations, w.ops);
  }
}

TEST(NfsdGroup, NoServerIsNoFailureAndAGarbledFileIsNamed) {
  test::ProcessOs none(test::fixture("empty"));
  sc::Counters c = sc::read_counters(none, groups_of({sc::Group::nfsd}), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  EXPECT_FALSE(c.nfsd->rpcCalls || c.nfsd->threads || c.nfsd->v4Operations);

  // Not numbers, a wrong count, and each fixed line shorter than the kernel writes it.
  for (const char* bad : {"x\n", "proc4ops 3 1 2\n", "rc 1 2\n", "io 1\n", "th\n", "ra 32 0 0 0 0 0 0 0 0 0 0\n",
                          "net 1 2 3\n", "rpc 1 2 3 4\n"}) {
    SCOPED_TRACE(bad);
    test::ProcessOs os(test::fixture("file-server"));
    // The cases reach different checks: "proc4ops 3 1 2" announces three numbers and gives two,
    // while "io 1" and "th" announce nothing and are short of a fixed length.
    os.files["proc/net/rpc/nfsd"] = bad;
    // The client's file, beside it, keeps its figures.
    sc::Counters got = sc::read_counters(os, groups_of({sc::Group::nfsd, sc::Group::nfs}), {});
    EXPECT_EQ(failures_of(got), std::vector<std::string>{"nfsd EPARSE /proc/net/rpc/nfsd"});
    // The figures asked about come from different lines, so even a file with a single short line
    // must leave none of them behind.
    EXPECT_FALSE(got.nfsd->rpcCalls || got.nfsd->replyCacheHits || got.nfsd->v3Calls);
    EXPECT_EQ(got.nfs->rpcCalls, 1218785);
  }
}

// Checks the totals and then a sample of the real servers: a TCP, a UDP, a firewall mark and an
// IPv6 one.
TEST(IpvsGroup, TotalsAndRealServers) {
  test::ProcessOs os(test::fixture("file-server"));
  sc::Counters c = sc::read_counters(os, groups_of({sc::Group::ipvs}), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  const sc::IpvsCounters& v = *c.ipvs;
  // The kernel writes these totals in hexadecimal, so they are kept in that form here to be
  // compared with the fixture by eye; 0x16AA370 is 23765872.
  EXPECT_EQ(v.connections, 0x16AA370);
  EXPECT_EQ(v.incomingPackets, 0xE33656E5);
  EXPECT_EQ(v.outgoingPackets, 0);
  // Needs 47 bits, more than a 32-bit integer holds but fewer than the 53 a double keeps exactly,
  // so plain equality is right.
  EXPECT_EQ(v.incomingBytes, 0x51D8C8883AB3);
  EXPECT_EQ(v.outgoingBytes, 0);
  // Must stop the test if it fails, because the sample below indexes up to 11.
  ASSERT_EQ(v.backends.size(), 12u);
  // One real server together with the service it belongs to; index is its place in the flat list
  // of backends across all services.
  struct Want {
    std::size_t index;
    const char *proto, *local;
    double localPort;
    const char *mark, *remote;
    double remotePort, weight, active, inactive;
  };
  for (const Want& w : {Want{0, "TCP", "192.168.0.22", 3306, "", "192.168.82.22", 3306, 100, 248, 2},
                        Want{6, "UDP", "192.168.0.53", 53, "", "192.168.10.1", 53, 1, 0, 17},
                        Want{8, "FWM", "", 0, "10001000", "192.168.50.21", 3306, 0, 0, 2},
                        Want{11, "TCP", "2620::1", 80, "", "fe80::a00:27ff:fe5d:1c2f", 8080, 2, 7, 3}}) {
    SCOPED_TRACE(w.index);
    const sc::IpvsBackendCounters& b = v.backends[w.index];
    EXPECT_EQ(b.proto, w.proto);
    EXPECT_EQ(b.localAddress, w.local);
    EXPECT_EQ(b.localPort, w.localPort);
    EXPECT_EQ(b.localMark, w.mark);
    EXPECT_EQ(b.remoteAddress, w.remote);
    EXPECT_EQ(b.remotePort, w.remotePort);
    EXPECT_EQ(b.weight, w.weight);
    EXPECT_EQ(b.activeConnections, w.active);
    EXPECT_EQ(b.inactiveConnections, w.inactive);
  }
}

// Totals and real servers come from two files, so each is garbled in turn while the other must
// keep its figures.
TEST(IpvsGroup, NoIpvsIsNoFailureAndAGarbledFileTakesOnlyItsFigures) {
  test::ProcessOs none(test::fixture("empty"));
  sc::Counters c = sc::read_counters(none, groups_of({sc::Group::ipvs}), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  EXPECT_FALSE(c.ipvs->connections);
  EXPECT_TRUE(c.ipvs->backends.empty());

  test::ProcessOs stats(test::fixture("file-server"));
  stats.files["proc/net/ip_vs_stats"] = "x\n";
  c = sc::read_counters(stats, groups_of({sc::Group::ipvs}), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{"ipvs EPARSE /proc/net/ip_vs_stats"});
  EXPECT_FALSE(c.ipvs->connections || c.ipvs->incomingBytes);
  EXPECT_EQ(c.ipvs->backends.size(), 12u);

  test::ProcessOs table(test::fixture("file-server"));
  // The real server's line ends after two numbers where weight, active and inactive connections
  // are expected.
  table.files["proc/net/ip_vs"] = "TCP  C0A80016:0CEA wlc\n  -> C0A85216:0CEA Tunnel 1 0\n";
  c = sc::read_counters(table, groups_of({sc::Group::ipvs}), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{"ipvs EPARSE /proc/net/ip_vs"});
  EXPECT_EQ(c.ipvs->connections, 0x16AA370);
  // The service line before the bad one was well formed, but no partial list is kept.
  EXPECT_TRUE(c.ipvs->backends.empty());
}

TEST(FibrechannelGroup, EveryHostItsAttributesAndCounters) {
  test::ProcessOs os(test::fixture("file-server"));
  sc::Counters c = sc::read_counters(os, groups_of({sc::Group::fibrechannel}), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  ASSERT_EQ(c.fibrechannel->size(), 2u);
  // The hosts are expected in the order of their names, so host0 is entry 0.
  const sc::FibrechannelCounters& h0 = (*c.fibrechannel)[0];
  EXPECT_EQ(h0.host, "host0");
  EXPECT_EQ(h0.speed, "16 Gbit");
  EXPECT_EQ(h0.portState, "Online");
  EXPECT_EQ(h0.portType, "Point-To-Point (direct nport connection)");
  EXPECT_EQ(h0.nodeName, "0x2000e0071bce95f2");
  EXPECT_EQ(h0.portId, "0x000002");
  EXPECT_EQ(h0.portName, "0x1000e0071bce95f2");
  EXPECT_EQ(h0.fabricName, "0x0");
  EXPECT_EQ(h0.devLossTmo, "30");
  EXPECT_EQ(h0.supportedClasses, "Class 3");
  EXPECT_EQ(h0.supportedSpeeds, "4 Gbit, 8 Gbit, 16 Gbit");
  // A map allows lookup by name, but its operator[] adds a missing name with the value 0. The
  // count and size checks therefore come before the first lookup.
  std::map<std::string, double> stats(h0.statistics.entries.begin(), h0.statistics.entries.end());
  // dumped_frames reads all ones: not counted by the driver, left out.
  EXPECT_EQ(stats.count("dumped_frames"), 0u);
  EXPECT_EQ(stats.size(), 20u);
  EXPECT_EQ(stats["invalid_crc_count"], 2);
  // The expected values are written in hexadecimal like the kernel's counters: 0x13 is 19 and 0x1a
  // is 26.
  EXPECT_EQ(stats["fcp_packet_aborts"], 0x13);
  EXPECT_EQ(stats["fcp_output_megabytes"], 0x1a);
  const sc::FibrechannelCounters& h1 = (*c.fibrechannel)[1];
  EXPECT_EQ(h1.host, "host1");
  // The driver's word is passed on as text and does not become an absent value.
  EXPECT_EQ(h1.speed, "unknown");
  EXPECT_EQ(h1.portState, "Linkdown");
  std::map<std::string, double> stats1(h1.statistics.entries.begin(), h1.statistics.entries.end());
  // Compares the whole map, so a counter beyond these three would fail as well.
  EXPECT_EQ(stats1, (std::map<std::string, double>{{"error_frames", 1}, {"rx_frames", 0x30}, {"tx_frames", 0x50}}));
}

TEST(FibrechannelGroup, NoAdapterIsNoFailureAndABadCounterIsNamed) {
  test::ProcessOs none(test::fixture("empty"));
  sc::Counters c = sc::read_counters(none, groups_of({sc::Group::fibrechannel}), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  EXPECT_TRUE(c.fibrechannel->empty());

  // A counter not in the kernel's form: the host keeps its other figures.
  for (const char* bad : {"12\n", "0x\n", "0xg1\n", "0x10000000000000000\n"}) {
    SCOPED_TRACE(bad);
    test::ProcessOs os(test::fixture("file-server"));
    // The four texts lack the 0x prefix, lack digits after it, hold a character that is no
    // hexadecimal digit, and reach 2^64, one more than 64 bits can hold.
    os.files["sys/class/fc_host/host0/statistics/rx_frames"] = bad;
    c = sc::read_counters(os, groups_of({sc::Group::fibrechannel}), {});
    // The failure names the class directory and not the counter's own file, so its path does not
    // tell which host or counter was bad.
    EXPECT_EQ(failures_of(c), std::vector<std::string>{"fibrechannel EPARSE /sys/class/fc_host"});
    ASSERT_EQ(c.fibrechannel->size(), 2u);
    std::map<std::string, double> stats((*c.fibrechannel)[0].statistics.entries.begin(),
                                        (*c.fibrechannel)[0].statistics.entries.end());
    // Asked with count() before any lookup, since stats["rx_frames"] would itself create the
    // entry.
    EXPECT_EQ(stats.count("rx_frames"), 0u);
    EXPECT_EQ(stats["tx_frames"], 5);
    EXPECT_EQ((*c.fibrechannel)[0].portState, "Online");
  }
}

}  // namespace

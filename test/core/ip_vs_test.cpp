// /proc/net/ip_vs and /proc/net/ip_vs_stats: real servers under their
// services, hexadecimal addresses and ports; the totals' line.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_os.h"
#include "platform/ip_vs.h"

namespace {

// A real server as "PROTO local[:port]|mark -> remote:port weight active inactive".
std::string text_of(const platform::IpvsBackend& b) {
  // An empty local_address selects the mark, which is printed with the digits the table has: "FWM
  // 00000064 sh" gives "FWM 00000064", not 100.
  std::string local = b.local_address ? platform::ip_text(*b.local_address) + ":" + std::to_string(b.local_port)
                                      : std::string(b.local_mark);
  // An IPv6 address gets no brackets, so 2620::1 with port 80 reads "2620::1:80": the port is what
  // follows the last colon.
  return std::string(b.proto) + " " + local + " -> " + platform::ip_text(b.remote_address) + ":" +
         std::to_string(b.remote_port) + " " + std::to_string(b.weight) + " " + std::to_string(b.active_connections) +
         " " + std::to_string(b.inactive_connections);
}

// Keeps the order of the parsed list, so comparing two results also checks the order of the real
// servers.
std::vector<std::string> texts_of(const std::vector<platform::IpvsBackend>& parsed) {
  std::vector<std::string> out;
  for (const auto& b : parsed) out.push_back(text_of(b));
  return out;
}

// The lines that stand above the services. Alone they must parse to an empty list, so the "  ->
// RemoteAddress:Port" line may not be taken for a real server without a service.
constexpr const char* kHeading =
    "IP Virtual Server version 1.2.1 (size=4096)\n"
    "Prot LocalAddress:Port Scheduler Flags\n"
    "  -> RemoteAddress:Port Forward Weight ActiveConn InActConn\n";

TEST(IpVs, ParseTable) {
  struct Case {
    std::string text;
    bool ok;
    std::vector<std::string> servers;
  };
  const Case cases[] = {
      {std::string(kHeading) +
           "TCP  C0A80016:0CEA wlc\n"
           "  -> C0A85216:0CEA      Tunnel  100    248        2\n"
           "UDP  0A000001:0035 rr persistent 300\n"
           "  -> 0A000102:0035      Masq    1      0          17\n"
           "FWM  00000064 sh\n"
           "  -> C0A8321A:0050      Route   3      5          0\n"
           "SCTP [2620:0000:0000:0000:0000:0000:0000:0001]:0050 sh\n"
           "  -> [fe80:0000:0000:0000:0a00:27ff:fe5d:1c2f]:1F90      Route   2      7          3\n",
       true,
       {"TCP 192.168.0.22:3306 -> 192.168.82.22:3306 100 248 2", "UDP 10.0.0.1:53 -> 10.0.1.2:53 1 0 17",
        "FWM 00000064 -> 192.168.50.26:80 3 5 0", "SCTP 2620::1:80 -> fe80::a00:27ff:fe5d:1c2f:8080 2 7 3"}},
      // Services without real servers, and none at all.
      {std::string(kHeading) + "TCP  C0A80016:0CEA wlc\n\n", true, {}},
      {kHeading, true, {}},
      {"", true, {}},
      // A real server before any service; an address, port or count not in its form; another line.
      {"  -> C0A85216:0CEA Tunnel 1 0 0\n", false, {}},
      {"TCP  C0A8016:0CEA wlc\n", false, {}},
      {"TCP  C0A80016:CEA wlc\n", false, {}},
      {"TCP  [2620:0000:0000:0000:0000:0000:0001]:0050 wlc\n", false, {}},
      {"TCP  C0A80016:0CEA wlc\n  -> C0A85216:0CEA Tunnel 1 x 0\n", false, {}},
      {"TCP  C0A80016:0CEA wlc\n  -> C0A85216:0CEA Tunnel 1 0\n", false, {}},
      {"FWM  zz sh\n", false, {}},
      {"ICMP C0A80016:0CEA wlc\n", false, {}},
  };
  // Shared by the cases on purpose: the first one leaves four real servers here and the next
  // expects none, so the parser has to drop what the list held before.
  std::vector<platform::IpvsBackend> out;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::parse_ip_vs(c.text, out), c.ok) << c.text;
    // A refused text must leave the list empty too, even when its service line was good and only
    // the count "x" of its real server was not.
    EXPECT_EQ(texts_of(out), c.servers) << c.text;
  }
}

// The totals are the first line below the two heading lines, in hexadecimal without a prefix:
// 16AA370 is 23765872 connections. The table of rates per second that follows must neither replace
// them nor make the parse fail.
TEST(IpVs, StatsTable) {
  const std::string heading =
      "   Total Incoming Outgoing         Incoming         Outgoing\n"
      "   Conns  Packets  Packets            Bytes            Bytes\n";
  std::optional<platform::IpvsStats> s = platform::parse_ip_vs_stats(
      heading + " 16AA370 E33656E5        0     51D8C8883AB3                0\n\n Conns/s ...\n       4 1FB3C 0 1009BF8 0\n");
  // Ends the test when nothing was parsed, since the checks below dereference s.
  ASSERT_TRUE(s);
  EXPECT_EQ(s->connections, 0x16AA370u);
  EXPECT_EQ(s->incoming_packets, 0xE33656E5u);
  EXPECT_EQ(s->outgoing_packets, 0u);
  EXPECT_EQ(s->incoming_bytes, 0x51D8C8883AB3u);
  EXPECT_EQ(s->outgoing_bytes, 0u);
  // The line needs exactly five hexadecimal numbers: four, six, or a "g" among them give no
  // result, and neither does a heading with nothing under it.
  for (std::string bad : {std::string(""), heading, heading + "1 2 3 4\n", heading + "1 2 3 4 5 6\n", heading + "1 2 3 4 g\n"}) {
    EXPECT_FALSE(platform::parse_ip_vs_stats(bad)) << bad;
  }
}

TEST(IpVs, ReadsTheFixtureAndMissingFiles) {
  using State = platform::Source::State;
  std::string text;
  std::vector<platform::IpvsBackend> out;
  platform::IpvsStats stats;
  test::FakeOs os(test::fixture("file-server"));
  ASSERT_TRUE(platform::read_ip_vs(os, text, out).ok());
  // Counts real servers, not services: a service without any adds nothing to the list.
  EXPECT_EQ(out.size(), 12u);
  ASSERT_TRUE(platform::read_ip_vs_stats(os, text, stats).ok());
  EXPECT_EQ(stats.connections, 0x16AA370u);
  test::FakeOs empty;
  // A missing file is reported as unreadable with its errno, so a caller can tell it from a table
  // that was read and is empty.
  for (platform::Source s : {platform::read_ip_vs(empty, text, out), platform::read_ip_vs_stats(empty, text, stats)}) {
    EXPECT_EQ(s.state, State::unreadable);
    EXPECT_EQ(s.error, ENOENT);
  }
  // Here both files can be read but hold no table, which must give malformed and not unreadable.
  test::FakeOs bad;
  bad.files["proc/net/ip_vs"] = "x\n";
  bad.files["proc/net/ip_vs_stats"] = "x\n";
  EXPECT_EQ(platform::read_ip_vs(bad, text, out).state, State::malformed);
  EXPECT_EQ(platform::read_ip_vs_stats(bad, text, stats).state, State::malformed);
}

}  // namespace

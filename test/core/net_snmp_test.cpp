// /proc/net/snmp, /proc/net/netstat (line pairs) and /proc/net/snmp6
// ("Name value" lines): the counters named Prefix and Name as the pairs and
// the split after the first '6' give them.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "fake_os.h"
#include "platform/net_snmp.h"
#include "platform/net_snmp6.h"

namespace {

using Field = std::tuple<std::string, std::string, double>;
using Fields = std::vector<Field>;

// Copies the parsed fields into tuples of plain strings and numbers, so that whole lists can be
// compared with == and printed by a failing check.
Fields fields_of(const std::vector<platform::NetStatField>& parsed) {
  Fields out;
  for (const auto& f : parsed) out.emplace_back(std::string(f.prefix), std::string(f.name), f.value);
  return out;
}

TEST(NetSnmp, ValueTable) {
  struct Case {
    const char* word;
    std::optional<double> value;
  };
  // A value is decimal digits with at most one sign. The largest accepted is 2^64 - 1, and one
  // more is refused although a double could hold it. As a double, 18446744073709551615.0 itself
  // rounds to 2^64, so the limit has to be checked on the integer, before the conversion.
  const Case cases[] = {
      {"0", 0},       {"42", 42},      {"-1", -1},          {"+7", 7},
      {"", {}},       {"-", {}},       {"--1", {}},         {"-+1", {}},
      {"1.5", {}},    {"0x1", {}},     {"18446744073709551615", 18446744073709551615.0},
      {"18446744073709551616", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::parse_net_stat_value(c.word), c.value) << c.word;
}

TEST(NetSnmp, PairsTable) {
  struct Case {
    const char* text;
    bool whole;
    Fields fields;
  };
  // Names and values are matched by position: "Tcp: MaxConn ActiveOpens" over "Tcp: -1 19050"
  // gives MaxConn -1 and ActiveOpens 19050. A pair counts as a whole or not at all. In the last
  // row A has the good value 1, but the x after it drops both.
  const Case cases[] = {
      {"Tcp: MaxConn ActiveOpens\nTcp: -1 19050\nUdp: InDatagrams\nUdp: 429\n", true,
       {{"Tcp", "MaxConn", -1}, {"Tcp", "ActiveOpens", 19050}, {"Udp", "InDatagrams", 429}}},
      // Trailing blanks, a blank line between pairs, no final line feed.
      {"IpExt: InOctets OutOctets \nIpExt: 40709618959 39789437485 \n\nIcmpMsg: InType3\nIcmpMsg: 2", true,
       {{"IpExt", "InOctets", 40709618959.0}, {"IpExt", "OutOctets", 39789437485.0}, {"IcmpMsg", "InType3", 2}}},
      {"", true, {}},
      // Broken pairs: the pairs before stay.
      {"Udp: A\nUdp: 1\nTcp: A B\nTcp: 1\n", false, {{"Udp", "A", 1}}},
      {"Udp: A\nUdp: 1 2\n", false, {}},
      {"Udp: A\nTcp: 1\n", false, {}},
      {"Udp: A\n", false, {}},
      {"Udp A\nUdp 1\n", false, {}},
      {": A\n: 1\n", false, {}},
      {"Udp: A B\nUdp: 1 x\n", false, {}},
  };
  for (const Case& c : cases) {
    // A fresh list for each row, because the parser adds to what it is given.
    std::vector<platform::NetStatField> out;
    EXPECT_EQ(platform::parse_net_snmp(c.text, out), c.whole) << c.text;
    // The fields are checked after a failed parse too: what was read before the break has to be
    // there, and nothing of the broken pair.
    EXPECT_EQ(fields_of(out), c.fields) << c.text;
  }
}

TEST(NetSnmp, Snmp6Table) {
  struct Case {
    const char* text;
    bool whole;
    Fields fields;
  };
  // The prefix runs up to and including the first '6', so "Icmp6InType1" is Icmp6 and InType1. A
  // name that cannot be split is skipped and the parse goes on. A line without exactly one good
  // value ends it: Udp6NoPorts after the bare "Ip6OutOctets" is not reached, while the line before
  // it stays.
  const Case cases[] = {
      {"Ip6InOctets                     \t803\nIcmp6InType1 808\nUdpLite6InErrors 815\n", true,
       {{"Ip6", "InOctets", 803}, {"Icmp6", "InType1", 808}, {"UdpLite6", "InErrors", 815}}},
      // A name without a '6', or nothing after it, is no counter of a prefix.
      {"IpInOctets 1\nIp6 2\nUdp6NoPorts 3\n\n", true, {{"Udp6", "NoPorts", 3}}},
      {"Ip6InOctets 1\nIp6OutOctets\nUdp6NoPorts 3\n", false, {{"Ip6", "InOctets", 1}}},
      {"Ip6InOctets 1 2\n", false, {}},
      {"Ip6InOctets x\n", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<platform::NetStatField> out;
    EXPECT_EQ(platform::parse_net_snmp6(c.text, out), c.whole) << c.text;
    EXPECT_EQ(fields_of(out), c.fields) << c.text;
  }
}

TEST(NetSnmp, ReadsTheThreeFilesOfTheFixtureIntoOneList) {
  test::FakeOs os(test::fixture("proc-counter-families"));
  std::string netstat, snmp, snmp6;
  // The one list all three readers append to; a reader that cleared it would lose the files before
  // its own.
  std::vector<platform::NetStatField> out;
  ASSERT_TRUE(platform::read_net_netstat(os, netstat, out).ok());
  ASSERT_TRUE(platform::read_net_snmp(os, snmp, out).ok());
  ASSERT_TRUE(platform::read_net_snmp6(os, snmp6, out).ok());
  Fields fields = fields_of(out);
  // The counts add up to 79. The first two, 9 + 5, are netstat's, which puts the first field of
  // snmp at index 14.
  ASSERT_EQ(fields.size(), 9u + 5u + 9u + 6u + 2u + 15u + 9u + 9u + 15u);
  EXPECT_EQ(fields.front(), (Field{"TcpExt", "SyncookiesSent", 101}));
  EXPECT_EQ(fields[14], (Field{"Ip", "Forwarding", 2}));
  EXPECT_EQ(fields[34], (Field{"Tcp", "MaxConn", -1}));
  EXPECT_EQ(fields.back(), (Field{"UdpLite6", "InErrors", 815}));
}

TEST(NetSnmp, MissingAndMalformedFiles) {
  using State = platform::Source::State;
  using Read = platform::Source (*)(const platform::Os&, std::string&, std::vector<platform::NetStatField>&);
  struct Case {
    const char* path;
    Read read;
    const char* bad;  // a text that does not parse
  };
  // The three readers share one signature, so a single loop covers them. Each bad text breaks its
  // format in its own way: two values for one name, a line of names without its values, and a sign
  // without digits.
  const Case cases[] = {
      {"proc/net/netstat", platform::read_net_netstat, "TcpExt: A\nTcpExt: 1 2\n"},
      {"proc/net/snmp", platform::read_net_snmp, "Ip: Forwarding\n"},
      {"proc/net/snmp6", platform::read_net_snmp6, "Ip6InReceives -\n"},
  };
  for (const Case& c : cases) {
    std::string text;
    std::vector<platform::NetStatField> out;
    // A fake system without files, so the read fails with ENOENT. That has to be told apart from a
    // file that is there but does not parse.
    test::FakeOs empty;
    platform::Source missing = c.read(empty, text, out);
    EXPECT_EQ(missing.state, State::unreadable) << c.path;
    EXPECT_EQ(missing.error, ENOENT) << c.path;
    EXPECT_TRUE(out.empty()) << c.path;
    test::FakeOs os;
    os.files[c.path] = c.bad;
    EXPECT_EQ(c.read(os, text, out).state, State::malformed) << c.path;
  }
  // The pair files without any pair are not theirs.
  test::FakeOs os;
  // The parser itself accepts a text without pairs, as the "" row of PairsTable shows. The reader
  // is stricter and wants at least one field from the file.
  os.files["proc/net/snmp"] = "\n";
  std::string text;
  std::vector<platform::NetStatField> out;
  EXPECT_EQ(platform::read_net_snmp(os, text, out).state, State::malformed);
}

}  // namespace

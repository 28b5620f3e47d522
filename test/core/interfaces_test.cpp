/*
 * Checks the interface table and the helpers it rests on: counter parsing, prefix lengths and the
 * text of addresses. The table joins two sources at each refresh: the directory of interfaces,
 * which decides the names and gives the byte counters, and the address enumeration, which adds IP
 * addresses, MACs and indexes. FakeOs supplies the first from a fixture or a changeable tree, and
 * IfaddrsAnswers the second. Most table tests set the answers, install them, then refresh and
 * compare; several refresh again to see what is kept from one reading to the next.
 */
#include "platform/interfaces.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_os.h"
#include "ifaddrs_list.h"
#include "platform/net_address.h"
#include "sys_class_net.h"

namespace {

using platform::AddressEntry;
using platform::InterfaceTable;
using platform::IpAddress;
using Unlisted = platform::InterfaceTable::Unlisted;

// 2^64 - 1, or 18446744073709551615, the largest value a counter can hold before it wraps to 0.
constexpr std::uint64_t kMax = UINT64_MAX;

// The address of a text, IPv6 when it holds ':'.
IpAddress ip(const char* text) {
  // inet_pton writes 4 bytes for IPv4 and 16 for IPv6, in network order, so an IPv4 address takes
  // up just the start of the array.
  IpAddress address;
  bool v6 = std::string_view(text).find(':') != std::string_view::npos;
  address.family = v6 ? IpAddress::Family::v6 : IpAddress::Family::v4;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one. A bad text is reported and the test goes on.
  EXPECT_EQ(inet_pton(v6 ? AF_INET6 : AF_INET, text, address.bytes.data()), 1) << text;
  return address;
}

AddressEntry entry(const char* text, std::uint8_t prefix) { return {ip(text), prefix}; }

// Keeps the order of the table, so comparing the result checks the sorting as well as the set of
// names.
std::vector<std::string> names(const InterfaceTable& table) {
  std::vector<std::string> out;
  for (const auto& i : table.interfaces()) out.push_back(i.name);
  return out;
}

// Points into the table's own list. A refresh can add, drop or reorder interfaces, so look the
// name up again after each one.
const platform::Interface* find(const InterfaceTable& table, std::string_view name) {
  for (const auto& i : table.interfaces()) {
    if (i.name == name) return &i;
  }
  return nullptr;
}

// The result has no way to report failure: text that does not start with a digit gives 0, just
// like a counter that stands at 0. Overflow is not caught either but wraps modulo 2^64.
TEST(ParseCounter, LeadingDigitsOfTheFirst30Bytes) {
  struct Case {
    const char* what;
    std::string text;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {"kernel layout", "31992304\n", 31992304},
      {"largest counter", "18446744073709551615\n", kMax},
      {"garbage after the digits", "42abc\n", 42},
      {"stops at a blank", "12 34\n", 12},
      {"no digits", "n/a\n", 0},
      {"a sign is no digit", "-5\n", 0},
      {"a leading blank is no digit", " 42\n", 0},
      {"empty", "", 0},
      // 24 zeros, then 12345678: only "123456" lies within the 30 bytes.
      {"bytes past the 30th are not read", std::string(24, '0') + "12345678\n", 123456},
      {"past 64 bits wraps", "18446744073709551616\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::parse_counter(c.text), c.expected);
  }
}

TEST(PrefixLength, ContiguousMasksOnly) {
  struct Case {
    const char* mask;
    int expected;
  };
  const Case cases[] = {
      {"255.255.255.0", 24},       {"255.0.0.0", 8},
      {"255.255.255.255", 32},     {"0.0.0.0", 0},
      {"255.255.254.0", 23},       {"255.255.255.254", 31},
      {"255.0.255.0", 0},          {"255.255.253.0", 0},  // a gap inside a byte
      {"0.0.0.255", 0},            {"ffff:ffff:ffff:ffff::", 64},
      {"ffff:ffff:ffff:ffff:8000::", 65},
      {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 128},
      {"ffff::ffff", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    IpAddress mask = ip(c.mask);
    // The span must cover just the bytes of the family, since its length is all that tells
    // prefix_length whether the mask has 32 bits or 128.
    std::size_t size = mask.family == IpAddress::Family::v4 ? 4 : 16;
    EXPECT_EQ(platform::prefix_length(std::span(mask.bytes.data(), size)), c.expected);
  }
}

// MAC bytes take two lower-case hex digits each, so 0x0b is written "0b"; IPv4 bytes are decimal
// without padding.
TEST(AddressText, MacAndIpv4) {
  EXPECT_EQ(platform::mac_text({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}), "00:1a:2b:3c:4d:5e");
  EXPECT_EQ(platform::mac_text({}), "00:00:00:00:00:00");
  EXPECT_EQ(platform::mac_text({0xff, 0xa0, 0x0b, 0x09, 0xc1, 0x10}), "ff:a0:0b:09:c1:10");
  EXPECT_EQ(platform::ip_text(ip("192.168.1.20")), "192.168.1.20");
  EXPECT_EQ(platform::ip_text(ip("10.0.100.7")), "10.0.100.7");
  EXPECT_EQ(platform::ip_text(ip("0.0.0.0")), "0.0.0.0");
  EXPECT_EQ(platform::ip_text(ip("255.255.255.255")), "255.255.255.255");
}

TEST(AddressText, Ipv6InTheCanonicalForm) {
  struct Case {
    const char* address;  // any form the C library parses
    const char* canonical;
  };
  const Case cases[] = {
      // The examples of RFC 5952.
      {"2001:0db8:0000:0000:0000:0000:0002:0001", "2001:db8::2:1"},
      {"2001:db8:aaaa:bbbb:cccc:dddd:eeee:0001", "2001:db8:aaaa:bbbb:cccc:dddd:eeee:1"},
      {"2001:DB8:0:0:0:0:2:1", "2001:db8::2:1"},
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},  // one zero group stays "0"
      {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},            // the longest run
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},      // the first of equal runs
      {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},           // IPv4-mapped
      // Runs at either end, and the extremes.
      {"0:0:0:0:0:0:0:0", "::"},
      {"0:0:0:0:0:0:0:1", "::1"},
      {"1:0:0:0:0:0:0:0", "1::"},
      {"0:0:0:1:2:3:4:5", "::1:2:3:4:5"},
      {"0:1:0:0:0:1:0:0", "0:1::1:0:0"},
      {"1:0:2:0:3:0:4:0", "1:0:2:0:3:0:4:0"},
      {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
      {"fe80::1c2b:3cff:fe4d:5e6f", "fe80::1c2b:3cff:fe4d:5e6f"},
      // Mixed notation is for IPv4-mapped addresses only.
      {"::192.0.2.1", "::c000:201"},
      {"::ffff:0:192.0.2.1", "::ffff:0:c000:201"},
      {"64:ff9b::192.0.2.33", "64:ff9b::c000:221"},
      {"::fffe:192.0.2.1", "::fffe:c000:201"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // The text is turned into bytes first, so the notation of the input cannot reach ip_text and
    // influence the result.
    EXPECT_EQ(platform::ip_text(ip(c.address)), c.canonical);
  }
}

// Every table test hands its enumerations out through `answers` and checks
// at the end that each list handed out was given back.
class Table : public testing::Test {
 protected:
  // Runs after the locals of the test body are gone, the table included, and also when an ASSERT
  // ended the body early. A list that was not given back therefore shows up in whichever test
  // caused it.
  void TearDown() override { EXPECT_EQ(answers.freed, answers.handed_out); }

  // Call this before the first refresh, so that the enumeration is answered from the lists of the
  // fixture.
  void install(test::FakeOs& os) { answers.install(os); }

  // Each enumeration takes the next list, and nullopt in place of a list makes that enumeration
  // fail.
  test::IfaddrsAnswers answers;
};

TEST_F(Table, EthernetAndLoopback) {
  test::FakeOs os(test::fixture("network-ethernet-and-loopback"));
  test::IfaddrsList list;
  list.packet("lo", {0, 0, 0, 0, 0, 0}, 1)
      .ip("lo", "127.0.0.1", "255.0.0.0")
      .packet("eth0", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, 2)
      .ip("eth0", "192.168.1.20", "255.255.255.0")
      .ip("lo", "::1", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff")
      .ip("eth0", "fe80::1c2b:3cff:fe4d:5e6f", "ffff:ffff:ffff:ffff::");
  answers.lists = {list};
  install(os);

  InterfaceTable table(os);
  table.refresh(Unlisted::keep);
  // By index, not by name.
  ASSERT_EQ(names(table), (std::vector<std::string>{"lo", "eth0"}));
  const auto& lo = table.interfaces()[0].data;
  const auto& eth0 = table.interfaces()[1].data;
  EXPECT_EQ(lo.addresses,
            (std::vector<AddressEntry>{entry("127.0.0.1", 8), entry("::1", 128)}));
  // The loopback reports six zero bytes, which equal a default MacAddress, so the table cannot
  // tell a zero MAC from none.
  EXPECT_EQ(lo.mac, platform::MacAddress{});
  EXPECT_EQ(eth0.addresses, (std::vector<AddressEntry>{entry("192.168.1.20", 24),
                                                       entry("fe80::1c2b:3cff:fe4d:5e6f", 64)}));
  EXPECT_EQ(eth0.mac, (platform::MacAddress{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
  // The counters of the fixture, read once each; previous equals current
  // after a first reading.
  EXPECT_EQ(eth0.received, 31992304u);
  EXPECT_EQ(eth0.transmitted, 341330u);
  EXPECT_EQ(eth0.received_previous, eth0.received);
  EXPECT_EQ(eth0.transmitted_previous, eth0.transmitted);
  EXPECT_EQ(os.reads_of("sys/class/net/eth0/statistics/rx_bytes"), 1);
  // One enumeration serves all the interfaces of a refresh.
  EXPECT_EQ(answers.calls(), 1u);
}

// Nine of the thirteen entries that are not link layer ones end up in the list of eth0. The
// repeated pair, the two without an IP address and the one for wlan0 are dropped. A netmask that
// is missing, broken or of the wrong family costs an address its prefix, which becomes 0, but not
// its place.
TEST_F(Table, AddressRules) {
  test::FakeOs os(test::fixture("network-ethernet-and-loopback"));
  test::IfaddrsList list;
  list.ip("eth0", "192.168.1.20", "255.255.255.0")
      .ip("eth0:1", "10.0.0.5", "255.0.0.0")          // an alias label counts for eth0
      .ip("eth0", "192.168.1.20", "255.255.255.0")    // reported twice, listed once
      .ip("eth0", "192.168.1.20", "255.255.0.0")      // the same address, another prefix
      .ip("eth0", "172.16.0.1", "255.0.255.0")        // not contiguous
      .ip("eth0", "172.16.0.2", nullptr)              // no netmask
      .ip("eth0", "2001:db8::7", "ffff:ffff:ffff:ffff::")
      .ip("eth0", "172.16.0.3", "ffff:ffff:ffff:ffff::")  // a netmask of the other family
      .ip("eth0", "2001:db8::8", "255.255.255.0")         // and the other way round
      .other("eth0", AF_UNIX)                         // another family
      .other("eth0", AF_UNSPEC)                       // no address at all
      .ip("wlan0", "192.168.7.7", "255.255.255.0")    // not in the table
      .ip("eth0:1:2", "10.0.0.6", "255.0.0.0")        // cut at the first ':'
      .packet("eth0:1", {1, 2, 3, 4, 5, 6}, 9)        // a link layer matches names exactly
      .packet("eth0", {0x0a, 0, 0, 0, 0, 1, 0xee, 0xee}, 2)  // the first 6 bytes
      .packet("lo", {7, 7, 7, 7}, 1);                 // a short one is padded with zeros
  answers.lists = {list};
  install(os);

  InterfaceTable table(os);
  table.refresh(Unlisted::keep);
  const platform::Interface* eth0 = find(table, "eth0");
  ASSERT_NE(eth0, nullptr);
  EXPECT_EQ(eth0->data.addresses,
            (std::vector<AddressEntry>{entry("192.168.1.20", 24), entry("10.0.0.5", 8),
                                       entry("192.168.1.20", 16), entry("172.16.0.1", 0),
                                       entry("172.16.0.2", 0), entry("2001:db8::7", 64),
                                       entry("172.16.0.3", 0), entry("2001:db8::8", 0),
                                       entry("10.0.0.6", 8)}));
  EXPECT_EQ(eth0->data.mac, (platform::MacAddress{0x0a, 0, 0, 0, 0, 1}));
  // The alias entry carried index 9 and another MAC; neither may overwrite those of eth0.
  EXPECT_EQ(eth0->index, 2u);
  EXPECT_EQ(find(table, "lo")->data.mac, (platform::MacAddress{7, 7, 7, 7, 0, 0}));
  // The enumeration mentions wlan0, but that does not create an interface: names come from the
  // directory alone.
  EXPECT_EQ(names(table), (std::vector<std::string>{"lo", "eth0"}));
}

TEST_F(Table, AReadingThatFindsNoAddressKeepsTheListBefore) {
  test::FakeOs os(test::fixture("network-ethernet-and-loopback"));
  test::IfaddrsList first;
  first.ip("eth0", "192.168.1.20", "255.255.255.0").packet("eth0", {1, 2, 3, 4, 5, 6}, 2);
  test::IfaddrsList second;  // eth0 lost its address; lo got one
  second.ip("lo", "127.0.0.1", "255.0.0.0");
  answers.lists = {first, second, std::nullopt};
  install(os);

  InterfaceTable table(os);
  table.refresh(Unlisted::keep);
  table.refresh(Unlisted::remove);
  // The second enumeration held nothing for eth0, yet its address stays. Unlisted::remove concerns
  // interfaces missing from the directory, not addresses missing from the enumeration.
  EXPECT_EQ(find(table, "eth0")->data.addresses,
            (std::vector<AddressEntry>{entry("192.168.1.20", 24)}));
  EXPECT_EQ(find(table, "lo")->data.addresses,
            (std::vector<AddressEntry>{entry("127.0.0.1", 8)}));
  // A failed enumeration changes nothing: addresses, MAC and order stay.
  table.refresh(Unlisted::remove);
  EXPECT_EQ(answers.calls(), 3u);
  EXPECT_EQ(find(table, "eth0")->data.addresses.size(), 1u);
  EXPECT_EQ(find(table, "eth0")->data.mac, (platform::MacAddress{1, 2, 3, 4, 5, 6}));
  // eth0 comes first because it has an index, 2, while lo had no link layer entry and so sorts
  // after it.
  EXPECT_EQ(names(table), (std::vector<std::string>{"eth0", "lo"}));
}

TEST_F(Table, CountersMoveFromLatestToPrevious) {
  test::FakeOs os(test::fixture("network-ethernet-and-loopback"));
  // Successive reads of a file get successive texts, so each refresh must read each file once or
  // the values below shift.
  os.sequences["sys/class/net/eth0/statistics/rx_bytes"] = {"1000\n", "3500\n", "10\n"};
  os.sequences["sys/class/net/eth0/statistics/tx_bytes"] = {"70\n", "90\n", "95\n"};
  install(os);

  InterfaceTable table(os);
  // Looks the interface up anew on each call and returns a copy, so no pointer is held across a
  // refresh.
  auto eth0 = [&] { return find(table, "eth0")->data; };
  table.refresh(Unlisted::keep);
  EXPECT_EQ(eth0().received_previous, 1000u);
  EXPECT_EQ(eth0().received, 1000u);
  table.refresh(Unlisted::remove);
  // The first reading had set both fields to 1000. This one leaves the old latest value as
  // previous and stores 3500, so the difference is 2500 bytes.
  EXPECT_EQ(eth0().received_previous, 1000u);
  EXPECT_EQ(eth0().received, 3500u);
  EXPECT_EQ(eth0().transmitted_previous, 70u);
  EXPECT_EQ(eth0().transmitted, 90u);
  // A counter that went back is taken as it is; the facet reads no motion.
  table.refresh(Unlisted::remove);
  EXPECT_EQ(eth0().received_previous, 3500u);
  EXPECT_EQ(eth0().received, 10u);
}

// An interface stays listed even when none of its counters can be read.
TEST_F(Table, CounterFilesThatCannotBeReadGiveZero) {
  // "gone" is a link to a directory that vanished after the listing,
  // "nostats" has no statistics, "partial" only a received counter.
  test::FakeOs os(test::fixture("network-unreadable-counters"));
  install(os);
  InterfaceTable table(os);
  table.refresh(Unlisted::keep);
  ASSERT_EQ(names(table), (std::vector<std::string>{"gone", "nostats", "partial"}));
  for (const auto& i : table.interfaces()) {
    SCOPED_TRACE(i.name);
    // The two counters are read independently: the missing transmitted file of "partial" does not
    // cost it the received value of 77.
    EXPECT_EQ(i.data.received, i.name == "partial" ? 77u : 0u);
    EXPECT_EQ(i.data.transmitted, 0u);
    EXPECT_TRUE(i.data.addresses.empty());
  }
}

// The tree changes between refreshes while the table lives on, so each step shows what is carried
// over.
TEST_F(Table, UnlistedInterfacesAreKeptOrDropped) {
  test::SysClassNet tree;
  tree.set("eth0", 100, 10);
  tree.set("old", 5, 5);
  tree.set("\xff\xfe", 1, 1);  // not UTF-8: no interface
  test::FakeOs os(tree.root());
  install(os);

  InterfaceTable table(os);
  table.refresh(Unlisted::keep);
  EXPECT_EQ(names(table), (std::vector<std::string>{"eth0", "old"}));
  tree.remove("old");
  tree.set("new", 800, 900);
  tree.set("eth0", 150, 20);
  // With keep, "old" stays in the table although its directory is gone. None of the three has an
  // index, so they sort by name.
  table.refresh(Unlisted::keep);
  EXPECT_EQ(names(table), (std::vector<std::string>{"eth0", "new", "old"}));
  // The unlisted one was not read again; the new one starts level.
  EXPECT_EQ(find(table, "old")->data.received_previous, 5u);
  EXPECT_EQ(find(table, "old")->data.received, 5u);
  EXPECT_EQ(find(table, "new")->data.received_previous, 800u);
  EXPECT_EQ(find(table, "eth0")->data.received_previous, 100u);
  EXPECT_EQ(find(table, "eth0")->data.received, 150u);
  // The same tree read with remove: now the interface that is no longer listed goes.
  table.refresh(Unlisted::remove);
  EXPECT_EQ(names(table), (std::vector<std::string>{"eth0", "new"}));
}

TEST_F(Table, AListingThatFailsChangesNoInterfaceButStillReadsAddresses) {
  test::SysClassNet tree;
  tree.set("eth0", 100, 10);
  test::FakeOs os(tree.root());
  test::IfaddrsList later;
  later.ip("eth0", "192.168.1.20", "255.255.255.0").packet("eth0", {1, 2, 3, 4, 5, 6}, 4);
  answers.lists = {test::IfaddrsList{}, later};
  install(os);

  InterfaceTable table(os);
  table.refresh(Unlisted::keep);
  // From here the listing fails, which must not be taken for an empty listing. Otherwise the
  // refresh with Unlisted::remove would drop eth0.
  tree.remove_listing();
  table.refresh(Unlisted::remove);
  ASSERT_EQ(names(table), (std::vector<std::string>{"eth0"}));
  const auto& eth0 = table.interfaces()[0];
  EXPECT_EQ(eth0.data.received_previous, 100u);
  EXPECT_EQ(eth0.data.received, 100u);
  // The address, MAC and index arrive in the refresh whose listing failed, so the enumeration is
  // applied to the interfaces already in the table.
  EXPECT_EQ(eth0.data.addresses, (std::vector<AddressEntry>{entry("192.168.1.20", 24)}));
  EXPECT_EQ(eth0.data.mac, (platform::MacAddress{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(eth0.index, 4u);
}

// Interfaces with an index come first, c with 3 before a with 7. Those without one follow by name,
// b before d, rather than being sorted to the front as if their index were 0.
TEST_F(Table, OrderedByIndexThenByName) {
  test::SysClassNet tree;
  // Created in an order that matches neither the indexes nor the alphabet, so the expected order
  // has to come from sorting.
  for (const char* name : {"d", "b", "c", "a"}) tree.set(name, 0, 0);
  test::FakeOs os(tree.root());
  test::IfaddrsList list;
  list.packet("a", {}, 7).packet("c", {}, 3);
  answers.lists = {list};
  install(os);
  InterfaceTable table(os);
  table.refresh(Unlisted::keep);
  EXPECT_EQ(names(table), (std::vector<std::string>{"c", "a", "b", "d"}));
}

// A missing directory leaves the table empty and raises no error.
TEST_F(Table, NothingToListWithoutTheDirectory) {
  test::FakeOs os(test::empty_root());
  install(os);
  InterfaceTable table(os);
  table.refresh(Unlisted::keep);
  EXPECT_TRUE(table.interfaces().empty());
  EXPECT_EQ(answers.calls(), 1u);  // the enumeration runs all the same
}

}  // namespace

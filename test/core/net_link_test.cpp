// The interfaces' attributes from a routing-socket dump: each as sysfs
// gives it, the files the dump lacks read from sysfs, and on this machine
// the same figures both ways.
#include "platform/net_link.h"

#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"
#include "netlink_dump.h"
#include "platform/net_dev.h"

namespace {

using std::nullopt;
using u64 = std::optional<std::uint64_t>;

// eth0 as the fixture's sysfs has it, with the operational bits the dump
// adds to the device's flags; ifb0 down, with no lower link and no alias.
std::string two_links() {
  // The raw bytes of the addresses that sysfs writes as text: these six must come out as
  // "52:54:00:12:34:56".
  const unsigned char mac[] = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
  const unsigned char all[] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  const unsigned char ifb[] = {0x16, 0xa2, 0xc7, 0x97, 0xe2, 0xed};
  // The empty braces zero all counters, so rx_nohandler is the one that differs from zero. Its 7
  // is the figure the fixture's sysfs holds for eth0.
  struct rtnl_link_stats64 stats {};
  stats.rx_nohandler = 7;
  struct rtnl_link_stats64 none {};
  // Each link() starts a message and the attributes after it belong to that message, so their
  // order in the chain matters. The operstate numbers 6 and 2 have to come out as the words "up"
  // and "down". ifb0 does carry a carrier attribute of 0, yet its parsed carrier must be nullopt,
  // because sysfs refuses that file while the interface is down.
  return test::Dump()
      .link(2, 1, IFF_UP | IFF_BROADCAST | IFF_MULTICAST | IFF_RUNNING | IFF_LOWER_UP)
      .text(IFLA_IFNAME, "eth0")
      .u32(IFLA_MTU, 1500)
      .u32(IFLA_TXQLEN, 1000)
      .u8(IFLA_OPERSTATE, 6)
      .u8(IFLA_LINKMODE, 0)
      .u32(IFLA_GROUP, 0)
      .u8(IFLA_CARRIER, 1)
      .u32(IFLA_CARRIER_CHANGES, 3)
      .u32(IFLA_CARRIER_UP_COUNT, 2)
      .u32(IFLA_CARRIER_DOWN_COUNT, 1)
      .text(IFLA_IFALIAS, "uplink")
      .attr(IFLA_ADDRESS, mac, sizeof mac)
      .attr(IFLA_BROADCAST, all, sizeof all)
      .attr(IFLA_STATS64, &stats, sizeof stats)
      .link(3, 1, IFF_BROADCAST | IFF_NOARP)
      .text(IFLA_IFNAME, "ifb0")
      .u32(IFLA_MTU, 1500)
      .u32(IFLA_TXQLEN, 32)
      .u8(IFLA_OPERSTATE, 2)
      .u8(IFLA_CARRIER, 0)
      .u8(IFLA_LINKMODE, 0)
      .u32(IFLA_GROUP, 0)
      .u32(IFLA_CARRIER_CHANGES, 0)
      .u32(IFLA_CARRIER_UP_COUNT, 0)
      .u32(IFLA_CARRIER_DOWN_COUNT, 0)
      .attr(IFLA_ADDRESS, ifb, sizeof ifb)
      .attr(IFLA_BROADCAST, all, sizeof all)
      .attr(IFLA_STATS64, &none, sizeof none)
      .done()
      .bytes();
}

// Builds each interface's state twice, once from sysfs alone and once from the dump with sysfs
// filling the gaps, and demands equal fields. It then checks which files the second way still
// read.
TEST(NetLink, DumpAndSysfsGiveWhatSysfsAloneGives) {
  test::FakeOs os(test::fixture("netclass-ethernet-loopback-down-and-virtual"));
  std::string dump = two_links();
  int asked = 0;
  // Stands in for the routing socket: it notes the message type asked for and hands back the
  // prepared bytes.
  os.netlink_dump_fn = [&](int type, std::string& out) {
    asked = type;
    out = dump;
    return true;
  };
  std::string bytes;
  std::vector<platform::LinkMessage> links;
  ASSERT_TRUE(platform::read_link_dump(os, bytes, links).ok());
  EXPECT_EQ(asked, RTM_GETLINK);
  // The lines below index the list, so the test has to stop here if a message was lost.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].name, "eth0");
  EXPECT_EQ(links[1].name, "ifb0");
  EXPECT_TRUE(links[0].up);
  EXPECT_FALSE(links[1].up);
  EXPECT_EQ(links[1].state.ifalias, "");         // no alias set: an empty one, as sysfs
  EXPECT_EQ(links[1].state.carrier, nullopt);    // down: sysfs refuses carrier and dormant
  EXPECT_EQ(links[1].state.dormant, nullopt);
  EXPECT_EQ(links[1].state.iflink, u64(3));      // no lower link: its own index
  EXPECT_EQ(links[0].state.rx_nohandler, u64(7));

  platform::Dir net = os.open_dir("sys/class/net");
  std::string text;
  for (const platform::LinkMessage& link : links) {
    SCOPED_TRACE(link.name);
    platform::LinkState a = platform::read_link_state(os, net, link.name, text);
    // The sysfs-only reading has just logged its own reads. Clearing between the two calls leaves
    // the reads of link_state_from_dump alone for the check at the end of the loop.
    os.events.clear();
    platform::LinkState b = platform::link_state_from_dump(os, net, link.name, link, text);
    EXPECT_EQ(b.operstate, a.operstate);
    EXPECT_EQ(b.carrier, a.carrier);
    EXPECT_EQ(b.mtu, a.mtu);
    EXPECT_EQ(b.speed, a.speed);
    EXPECT_EQ(b.speed_mbps, a.speed_mbps);
    EXPECT_EQ(b.address, a.address);
    EXPECT_EQ(b.broadcast, a.broadcast);
    EXPECT_EQ(b.duplex, a.duplex);
    EXPECT_EQ(b.ifalias, a.ifalias);
    EXPECT_EQ(b.addr_assign_type, a.addr_assign_type);
    EXPECT_EQ(b.carrier_changes, a.carrier_changes);
    EXPECT_EQ(b.carrier_up_count, a.carrier_up_count);
    EXPECT_EQ(b.carrier_down_count, a.carrier_down_count);
    EXPECT_EQ(b.dev_id, a.dev_id);
    EXPECT_EQ(b.dormant, a.dormant);
    // eth0's dump flags also hold the running and lower-up bits (0x11043), while sysfs says
    // 0x1003. The two agree because flags is among the files still read from sysfs.
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.ifindex, a.ifindex);
    EXPECT_EQ(b.iflink, a.iflink);
    EXPECT_EQ(b.link_mode, a.link_mode);
    EXPECT_EQ(b.name_assign_type, a.name_assign_type);
    EXPECT_EQ(b.netdev_group, a.netdev_group);
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.tx_queue_len, a.tx_queue_len);
    EXPECT_EQ(b.rx_nohandler, a.rx_nohandler);
    // Only what the dump lacks is read from sysfs; speed and duplex not at
    // all for an interface that is down.
    std::vector<std::string> reads;
    // Keeps the file name after the last slash: "read sys/class/net/eth0/dev_id" becomes "dev_id".
    for (const std::string& e : os.events) {
      if (e.starts_with("read ")) reads.push_back(e.substr(e.rfind('/') + 1));
    }
    // Vectors compare element by element, so the order of the reads is fixed here as well as their
    // set. For eth0 that is six names with speed and duplex in front, for ifb0 these four.
    std::vector<std::string> expected = {"addr_assign_type", "name_assign_type", "dev_id", "flags"};
    if (link.up) expected.insert(expected.begin(), {"speed", "duplex"});
    EXPECT_EQ(reads, expected);
  }
}

TEST(NetLink, MalformedDumpsAndAFailedCall) {
  std::string good = two_links();
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    std::size_t links;
  };
  // A copy is damaged, since the good bytes are still needed for the other rows.
  std::string attr_past_end = good;
  // The first attribute of the first message (IFLA_IFNAME) claims more
  // bytes than the message has.
  std::uint16_t huge = 0xfff0;
  // The netlink header and the ifinfomsg take 16 bytes each, so the first attribute starts at byte
  // 32. Its first two bytes are its length, which becomes 65,520.
  std::memcpy(attr_past_end.data() + sizeof(struct nlmsghdr) + sizeof(struct ifinfomsg), &huge, 2);
  // A break ends the parse with an error but keeps the messages that were whole before it. Cutting
  // 40 bytes off the end reaches back past the closing message into ifb0's, so eth0 alone remains.
  // Ten bytes are less than one 16-byte header, and an empty text is no error, just a dump of no
  // links.
  const Case cases[] = {
      {"a whole dump", good, true, 2},
      {"cut inside the second message", good.substr(0, good.size() - 40), false, 1},
      {"cut inside a header", good.substr(0, 10), false, 0},
      {"an attribute past its message", attr_past_end, false, 0},
      {"nothing", "", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list starts with five stale entries: the sizes expected below hold only if the parser
    // empties it first, on failure too.
    std::vector<platform::LinkMessage> links(5);
    EXPECT_EQ(platform::parse_link_dump(c.bytes, links).ok(), c.ok);
    EXPECT_EQ(links.size(), c.links);
  }
  test::FakeOs os;
  // The failing call reports through errno, and read_link_dump has to carry that number into
  // Source::error.
  os.netlink_dump_fn = [](int, std::string&) {
    errno = EACCES;
    return false;
  };
  std::string bytes;
  // Two stale entries again, which a failed read must not leave behind for a caller to take as
  // interfaces.
  std::vector<platform::LinkMessage> links(2);
  platform::Source source = platform::read_link_dump(os, bytes, links);
  EXPECT_EQ(source.state, platform::Source::State::unreadable);
  EXPECT_EQ(source.error, EACCES);
  EXPECT_TRUE(links.empty());
}

// On this machine: the live dump with sysfs gives every interface's
// attributes as sysfs alone does.
TEST(NetLink, LiveDumpAgreesWithSysfs) {
  const platform::Os& os = platform::live_os();
  std::string bytes;
  std::vector<platform::LinkMessage> links;
  ASSERT_TRUE(platform::read_link_dump(os, bytes, links).ok());
  std::vector<platform::NetDevCounters> devices;
  ASSERT_TRUE(platform::read_net_dev(os, devices).ok());
  // With no devices the loop below would check nothing and the test would pass.
  ASSERT_FALSE(devices.empty());
  platform::Dir net = os.open_dir("sys/class/net");
  std::string text;
  for (const platform::NetDevCounters& d : devices) {
    SCOPED_TRACE(d.device);
    // The dump and the device list are matched by name, as neither promises the other's order. The
    // pointer stays valid because links is not changed after this.
    const platform::LinkMessage* link = nullptr;
    for (const platform::LinkMessage& l : links) {
      if (l.name == d.device) link = &l;
    }
    // Stops the test before the null pointer would be dereferenced below.
    ASSERT_NE(link, nullptr);
    platform::LinkState a = platform::read_link_state(os, net, d.device, text);
    platform::LinkState b = platform::link_state_from_dump(os, net, d.device, *link, text);
    // Counters may move between the two readings; the rest may not.
    EXPECT_EQ(b.operstate, a.operstate);
    EXPECT_EQ(b.carrier, a.carrier);
    EXPECT_EQ(b.mtu, a.mtu);
    EXPECT_EQ(b.speed, a.speed);
    EXPECT_EQ(b.address, a.address);
    EXPECT_EQ(b.broadcast, a.broadcast);
    EXPECT_EQ(b.duplex, a.duplex);
    EXPECT_EQ(b.ifalias, a.ifalias);
    EXPECT_EQ(b.dormant, a.dormant);
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.ifindex, a.ifindex);
    EXPECT_EQ(b.iflink, a.iflink);
    EXPECT_EQ(b.link_mode, a.link_mode);
    EXPECT_EQ(b.netdev_group, a.netdev_group);
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.tx_queue_len, a.tx_queue_len);
    // For these two counters only their presence is compared, since a change between the readings
    // would make equal values a matter of luck.
    EXPECT_EQ(b.carrier_changes.has_value(), a.carrier_changes.has_value());
    EXPECT_EQ(b.rx_nohandler.has_value(), a.rx_nohandler.has_value());
  }
}

}  // namespace

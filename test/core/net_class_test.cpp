// The attributes of sys/class/net/<device>/ for every kind of interface the
// fixture holds: an Ethernet port that is up, the loopback, an interface
// that is down (whose carrier, speed, duplex, dormant and name_assign_type
// the kernel refuses to read) and a virtual pair end whose speed is -1.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "fake_os.h"
#include "platform/net_class.h"

namespace {

using std::nullopt;
using u64 = std::optional<std::uint64_t>;
using i64 = std::optional<std::int64_t>;
using text = std::optional<std::string>;

// Two fields hold the same file in two forms: speed keeps the signed figure, speed_mbps just a
// non-negative one. For veth0's -1 that means speed -1 and speed_mbps nullopt, while eth0's 1000
// appears in both. An empty ifalias is a value too: lo gives "", and nullopt is left for text that
// could not be read.
TEST(NetClassAttributes, EveryAttributeOfEachKindOfInterface) {
  struct Case {
    const char* device;
    text operstate;
    std::optional<bool> carrier;
    u64 mtu;
    i64 speed;
    u64 speed_mbps;
    text address, broadcast, duplex, ifalias;
    u64 addr_assign_type, carrier_changes, carrier_up_count, carrier_down_count, dev_id, dormant,
        flags, ifindex, iflink, link_mode, name_assign_type, netdev_group, type, tx_queue_len,
        rx_nohandler;
  };
  // The rows are filled by position, in the order the fields are declared. A row short of a value
  // still compiles, its last fields then being nullopt, so a new field needs a value at the same
  // place in each row. veth0 has ifindex 5 but iflink 4, which makes a swap of the two show;
  // eth0's flags 0x1003 are up, broadcast and multicast (0x1 + 0x2 + 0x1000).
  const Case cases[] = {
      {"eth0", "up", true, 1500, 1000, 1000, "52:54:00:12:34:56", "ff:ff:ff:ff:ff:ff", "full",
       "uplink", 0, 3, 2, 1, 0, 0, 0x1003, 2, 2, 0, 4, 0, 1, 1000, 7},
      {"lo", "unknown", true, 65536, nullopt, nullopt, "00:00:00:00:00:00", "00:00:00:00:00:00",
       nullopt, "", 0, 0, 0, 0, 0, 0, 0x9, 1, 1, 0, 2, 0, 772, 1000, 0},
      {"ifb0", "down", nullopt, 1500, nullopt, nullopt, "16:a2:c7:97:e2:ed", "ff:ff:ff:ff:ff:ff",
       nullopt, "", 1, 0, 0, 0, 0, nullopt, 0x82, 3, 3, 0, nullopt, 0, 1, 32, 0},
      {"veth0", "up", true, 9000, -1, nullopt, "8a:1f:3c:00:be:01", "ff:ff:ff:ff:ff:ff", "full",
       "to container", 3, 2, 1, 1, 0x1f, 0, 0x11003, 5, 4, 1, 3, 2, 1, 1000, 12},
      // No directory: nothing at all.
      {"wlan9", nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt,
       nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt,
       nullopt, nullopt, nullopt, nullopt, nullopt},
  };
  test::FakeOs os(test::fixture("netclass-ethernet-loopback-down-and-virtual"));
  platform::Dir net = os.open_dir("sys/class/net");
  ASSERT_TRUE(net.is_open());
  // One scratch string serves all devices in turn, so text left over from the device before would
  // show in the next row, above all in wlan9's, where each field has to be nullopt.
  std::string buffer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    platform::LinkState s = platform::read_link_state(os, net, c.device, buffer);
    EXPECT_EQ(s.operstate, c.operstate);
    // Comparing optionals keeps "refused" apart from "false": ifb0 must give nullopt here, and a
    // carrier of false would fail.
    EXPECT_EQ(s.carrier, c.carrier);
    EXPECT_EQ(s.mtu, c.mtu);
    EXPECT_EQ(s.speed, c.speed);
    EXPECT_EQ(s.speed_mbps, c.speed_mbps);
    EXPECT_EQ(s.address, c.address);
    EXPECT_EQ(s.broadcast, c.broadcast);
    EXPECT_EQ(s.duplex, c.duplex);
    EXPECT_EQ(s.ifalias, c.ifalias);
    EXPECT_EQ(s.addr_assign_type, c.addr_assign_type);
    EXPECT_EQ(s.carrier_changes, c.carrier_changes);
    EXPECT_EQ(s.carrier_up_count, c.carrier_up_count);
    EXPECT_EQ(s.carrier_down_count, c.carrier_down_count);
    EXPECT_EQ(s.dev_id, c.dev_id);
    EXPECT_EQ(s.dormant, c.dormant);
    EXPECT_EQ(s.flags, c.flags);
    EXPECT_EQ(s.ifindex, c.ifindex);
    EXPECT_EQ(s.iflink, c.iflink);
    EXPECT_EQ(s.link_mode, c.link_mode);
    EXPECT_EQ(s.name_assign_type, c.name_assign_type);
    EXPECT_EQ(s.netdev_group, c.netdev_group);
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(s.tx_queue_len, c.tx_queue_len);
    EXPECT_EQ(s.rx_nohandler, c.rx_nohandler);
  }
}

// The attributes are read inside the device's directory, opened once: no
// path is rebuilt from the root per attribute.
TEST(NetClassAttributes, OneDirectoryOpenPerDevice) {
  test::FakeOs os(test::fixture("netclass-ethernet-loopback-down-and-virtual"));
  platform::Dir net = os.open_dir("sys/class/net");
  std::string buffer;
  // Opening sys/class/net was itself logged; clearing the log here leaves just what
  // read_link_state does.
  os.events.clear();
  platform::read_link_state(os, net, "eth0", buffer);
  int opens = 0;
  for (const std::string& e : os.events) {
    if (e.starts_with("open ")) ++opens;
    // Events of another kind or path fail here with their text, so a file opened by its full path
    // is caught even where the count of opens would not tell why.
    EXPECT_TRUE(e == "open sys/class/net/eth0" || e.starts_with("read sys/class/net/eth0/")) << e;
  }
  EXPECT_EQ(opens, 1);
}

TEST(NetClassAttributes, Numbers) {
  struct Case {
    const char* text;
    u64 number;
    i64 signed_speed;
  };
  // Each text goes through both parsers. The unsigned one takes decimal or 0x hexadecimal up to 64
  // bits, the signed one decimal alone: "0x1003" is 4099 to the first and nothing to the second.
  // 9223372036854775808 is 2^63, one more than INT64_MAX, so it fits the first and overflows the
  // second.
  const Case cases[] = {
      {"1500\n", 1500, 1500},
      {"0x0\n", 0, nullopt},
      {"0x1003\n", 0x1003, nullopt},
      {"0XFFFFFFFFFFFFFFFF\n", UINT64_MAX, nullopt},
      {"0x10000000000000000\n", nullopt, nullopt},  // beyond 64 bits
      {"0x\n", nullopt, nullopt},
      {"0x0x1\n", nullopt, nullopt},
      {"0x-1\n", nullopt, nullopt},
      {"0xg\n", nullopt, nullopt},
      {"-1\n", nullopt, -1},
      {"-9223372036854775808\n", nullopt, INT64_MIN},
      {"9223372036854775808\n", 9223372036854775808ull, nullopt},
      {"1 2\n", nullopt, nullopt},
      {"\n", nullopt, nullopt},
      {"", nullopt, nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::parse_attribute_number(c.text), c.number);
    EXPECT_EQ(platform::parse_signed_speed(c.text), c.signed_speed);
  }
}

}  // namespace

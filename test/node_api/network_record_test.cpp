/*
 * Builds core network records by hand, converts them as a list and reads the resulting array back
 * from the fake host. Addresses and the MAC start as raw bytes and must come out as text, while
 * speeds and totals stay plain numbers.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert.h"
#include "fake_napi.h"
#include "types.h"

namespace {

using system_info_node::to_js;
namespace core = system_info_core::network;
namespace types = system_info_node::types;

// Parses the text into the raw bytes a network record holds: inet_pton fills 4 bytes for IPv4 and
// 16 for IPv6, and returns 1 only when the text is valid for the family. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
platform::AddressEntry entry(int family, const char* text, std::uint8_t prefix) {
  platform::AddressEntry e;
  e.address.family =
      family == AF_INET6 ? platform::IpAddress::Family::v6 : platform::IpAddress::Family::v4;
  EXPECT_EQ(inet_pton(family, text, e.address.bytes.data()), 1);
  e.prefix_length = prefix;
  return e;
}

class NetworkRecord : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(NetworkRecord, PropertiesInOrderWithAddressesAsText) {
  core::NetworkInfo n;
  n.name = "eth0";
  n.ipInfo = {entry(AF_INET, "192.168.1.20", 24), entry(AF_INET6, "fe80::1c2b:3cff:fe4d:5e6f", 64)};
  n.upload = 9.77;
  n.download = 500.0;
  n.totalUpload = 117.74;
  n.totalDownload = 1024.0;
  n.macAddr = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};

  // The second record is default-constructed, to show what empty fields turn into.
  auto value = to_js(fake::env(), types::from<std::vector<types::NetworkInfo>>({n, {}}));
  ASSERT_TRUE(value);
  // Must stop the test on a mismatch, as the elements are indexed below.
  ASSERT_EQ((*value)->elements.size(), 2u);
  napi_value eth0 = (*value)->elements[0];
  EXPECT_EQ(eth0->keys(), (std::vector<std::string>{"name", "ipInfo", "upload", "download",
                                                    "totalUpload", "totalDownload", "macAddr"}));
  EXPECT_EQ(eth0->get("name")->text, "eth0");
  EXPECT_EQ(eth0->get("upload")->number, 9.77);
  EXPECT_EQ(eth0->get("download")->number, 500.0);
  EXPECT_EQ(eth0->get("totalUpload")->number, 117.74);
  EXPECT_EQ(eth0->get("totalDownload")->number, 1024.0);
  EXPECT_EQ(eth0->get("macAddr")->text, "00:1a:2b:3c:4d:5e");
  napi_value addresses = eth0->get("ipInfo");
  ASSERT_EQ(addresses->elements.size(), 2u);
  EXPECT_EQ(addresses->elements[0]->keys(), (std::vector<std::string>{"ipAddress", "netmask"}));
  EXPECT_EQ(addresses->elements[0]->get("ipAddress")->text, "192.168.1.20");
  // The netmask property carries the prefix length, so a /24 network gives 24 and not
  // 255.255.255.0.
  EXPECT_EQ(addresses->elements[0]->get("netmask")->number, 24);
  EXPECT_EQ(addresses->elements[1]->get("ipAddress")->text, "fe80::1c2b:3cff:fe4d:5e6f");
  EXPECT_EQ(addresses->elements[1]->get("netmask")->number, 64);

  // A record without addresses has an empty array, and the MAC of none.
  napi_value bare = (*value)->elements[1];
  EXPECT_EQ(bare->get("ipInfo")->kind, fake::Kind::Array);
  EXPECT_TRUE(bare->get("ipInfo")->elements.empty());
  EXPECT_EQ(bare->get("macAddr")->text, "00:00:00:00:00:00");
}

}  // namespace

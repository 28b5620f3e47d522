// The bonding masters of sys/class/net/ and their slaves' link status.
#include "platform/bonding.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using platform::BondingMaster;

TEST(Bonding, MastersAndSlavesOfAServer) {
  test::FakeOs os(test::fixture("server-storage"));
  std::vector<BondingMaster> out;
  ASSERT_TRUE(platform::read_bonding(os, out).ok());
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, "bond0");
  ASSERT_EQ(out[0].slaves.size(), 2u);
  EXPECT_EQ(out[0].slaves[0].name, "eth0");
  EXPECT_EQ(out[0].slaves[0].mii_status, "up");
  EXPECT_EQ(out[0].slaves[1].name, "eth1");
  EXPECT_EQ(out[0].slaves[1].mii_status, "down");
  EXPECT_EQ(out[1].name, "bond1");
  ASSERT_EQ(out[1].slaves.size(), 1u);
  EXPECT_EQ(out[1].slaves[0].mii_status, "up");
}

TEST(Bonding, NameLists) {
  struct Case {
    const char* text;
    std::vector<std::string_view> names;
  };
  const Case cases[] = {
      {"bond0 bond1\n", {"bond0", "bond1"}},
      {"bond0\n", {"bond0"}},
      {"\n", {}},
      {"", {}},
      {"  eth0\teth1  \n", {"eth0", "eth1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::parse_bonding_names(c.text), c.names);
  }
}

TEST(Bonding, MastersWithoutSlavesAndOlderKernels) {
  // A master with no slaves yet writes an empty line.
  test::FakeOs os(test::fixture("server-storage"));
  os.files["sys/class/net/bond1/bonding/slaves"] = "\n";
  std::vector<BondingMaster> out;
  ASSERT_TRUE(platform::read_bonding(os, out).ok());
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[1].slaves.empty());

  // Before lower_<slave>, the master's link was slave_<slave>: the master
  // names one whose lower_ link does not exist, and the slave_ link is
  // looked for (here it is missing too: a failure, the slave unknown).
  os.files["sys/class/net/bond1/bonding/slaves"] = "eth9\n";
  platform::Source source = platform::read_bonding(os, out);
  EXPECT_EQ(source.state, platform::Source::State::unreadable);
  EXPECT_EQ(out.at(1).slaves.at(0).mii_status, std::nullopt);
  EXPECT_TRUE(std::find(os.events.begin(), os.events.end(), "open sys/class/net/bond1/slave_eth9") !=
              os.events.end());
}

TEST(Bonding, NoDriverAndFailures) {
  test::FakeOs none;
  std::vector<BondingMaster> out;
  EXPECT_TRUE(platform::read_bonding(none, out).ok());
  EXPECT_TRUE(out.empty());

  for (const char* fail : {"read sys/class/net/bonding_masters", "read sys/class/net/bond0/bonding/slaves",
                           "read sys/class/net/bond0/lower_eth1/bonding_slave/mii_status"}) {
    SCOPED_TRACE(fail);
    test::FakeOs os(test::fixture("server-storage"));
    os.fail = fail;
    os.fail_errno = EACCES;
    platform::Source source = platform::read_bonding(os, out);
    EXPECT_EQ(source.state, platform::Source::State::unreadable);
    EXPECT_EQ(source.error, EACCES);
  }
}

}  // namespace

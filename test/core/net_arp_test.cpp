// /proc/net/arp: the entries counted per interface.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "fake_os.h"
#include "platform/net_arp.h"

namespace {

using Counts = std::vector<std::pair<std::string, std::uint64_t>>;

// Turns the entries into pairs of plain values that can be compared, in the parser's order.
Counts counts_of(const std::vector<platform::ArpDevice>& parsed) {
  Counts out;
  for (const auto& d : parsed) out.emplace_back(std::string(d.device), d.entries);
  return out;
}

constexpr const char* kHeader = "IP address       HW type     Flags       HW address            Mask     Device\n";

TEST(NetArp, ParseTable) {
  struct Case {
    std::string text;
    bool ok;
    Counts counts;
  };
  // An entry counts whatever its flags are: the one on wlan0 has flags 0x0 and no hardware
  // address, and still gives 1. A line needs at least six words, so the last case, where the mask
  // is left out, is refused even though its last word looks like an interface.
  const Case cases[] = {
      {kHeader + std::string("192.0.2.1 0x1 0x2 02:fc:00:00:00:05 * eth0\n"
                             "198.51.100.9 0x1 0x0 00:00:00:00:00:00 * wlan0\n"
                             "192.0.2.9 0x1 0x2 02:fc:00:00:00:09 * eth0\n"),
       true, {{"eth0", 2}, {"wlan0", 1}}},
      {kHeader, true, {}},
      {"", true, {}},
      // The interface is the last word, whatever stands between.
      {"10.0.0.1 0x1 0x2 aa:bb:cc:dd:ee:ff * extra br-lan\n\n", true, {{"br-lan", 1}}},
      {kHeader + std::string("192.0.2.1 0x1 0x2 02:fc:00:00:00:05 eth0\n"), false, {}},
  };
  // Kept from case to case, so counts left by an earlier table would show up in the next. A
  // refused table has to leave it empty as well.
  std::vector<platform::ArpDevice> out;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::parse_net_arp(c.text, out), c.ok) << c.text;
    EXPECT_EQ(counts_of(out), c.counts) << c.text;
  }
}

TEST(NetArp, ReadsTheFixtureMissingAndMalformed) {
  using State = platform::Source::State;
  std::string text;
  std::vector<platform::ArpDevice> out;
  test::FakeOs os(test::fixture("proc-counter-families"));
  ASSERT_TRUE(platform::read_net_arp(os, text, out).ok());
  EXPECT_EQ(counts_of(out), (Counts{{"eth0", 3}, {"wlan0", 1}}));
  test::FakeOs old(test::fixture("proc-counter-families-old-kernel"));
  ASSERT_TRUE(platform::read_net_arp(old, text, out).ok());
  // The list still held eth0 and wlan0 from the tree before, so this also shows that a good read
  // without entries clears it.
  EXPECT_TRUE(out.empty());
  test::FakeOs empty;
  platform::Source missing = platform::read_net_arp(empty, text, out);
  // A missing file is a failure with ENOENT, unlike the empty table just above, which reads as ok.
  EXPECT_EQ(missing.state, State::unreadable);
  EXPECT_EQ(missing.error, ENOENT);
  test::FakeOs bad;
  bad.files["proc/net/arp"] = "garbage\n";
  // The file was read but its one line is no entry, which is malformed and not unreadable.
  EXPECT_EQ(platform::read_net_arp(bad, text, out).state, State::malformed);
}

}  // namespace

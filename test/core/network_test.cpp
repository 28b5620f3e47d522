/*
 * Checks how two readings of the byte counters, taken around a pause, become rates and totals per
 * interface, and which interface is picked as the active one. The system is faked throughout:
 * counters come from a fixture or a temporary tree, addresses from prepared lists, and the sleep
 * returns at once. A test sets up its counters and lists, calls prepare on its FakeOs, and only
 * then asks NetworkInfo. Traffic is made either by giving a counter a sequence of values or by
 * changing the tree in during_pause, which runs between the two readings.
 */
#include "system_info_core/network.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fake_os.h"
#include "ifaddrs_list.h"
#include "sys_class_net.h"

namespace {

using platform::InterfaceTable;
using system_info_core::network::NetworkInfo;

constexpr const char* kEthRx = "sys/class/net/eth0/statistics/rx_bytes";
constexpr const char* kEthTx = "sys/class/net/eth0/statistics/tx_bytes";

// Keeps the order of the list, so comparing the result checks the order of the interfaces as well.
std::vector<std::string> names(const std::vector<NetworkInfo>& list) {
  std::vector<std::string> out;
  for (const auto& n : list) out.push_back(n.name);
  return out;
}

// Every test hands its enumerations out through `answers`, sleeps through a
// fake that calls `during_pause`, and checks at the end that each list
// handed out was given back.
class Network : public testing::Test {
 protected:
  // Equality catches a list that was kept as well as one given back twice.
  void TearDown() override { EXPECT_EQ(answers.freed, answers.handed_out); }

  // Has to run for each FakeOs before it is used. The sleep it installs records the length asked
  // for, runs during_pause if one is set, and reports a full sleep without waiting.
  void prepare(test::FakeOs& os) {
    answers.install(os);
    os.nanosleep_fn = [this](const struct timespec* request, struct timespec*) {
      pauses.push_back(*request);
      if (during_pause) during_pause();
      return 0;
    };
  }

  test::IfaddrsAnswers answers;
  std::function<void()> during_pause;
  std::vector<struct timespec> pauses;
};

TEST_F(Network, RatesOverTheFixedPauseAndTotalsInMebibytes) {
  struct Case {
    std::uint64_t before, after;  // the received counter at the two readings
    double download, total_download;
  };
  // Rates are KiB per second over 0.1 s, rounded to two places: 1,000 / 1,024 / 0.1 is 9.77 and
  // 51,200 bytes give 500. Totals are the second reading in MiB, so 123,456,789 bytes are 117.74
  // even when nothing moved.
  const Case cases[] = {
      {0, 1'000, 9.77, 0.0},
      {0, 51'200, 500.0, 0.05},
      {0, 12'345, 120.56, 0.01},
      {7, 7, 0.0, 0.0},
      {123'456'789, 123'456'789, 0.0, 117.74},
      {1'073'741'824, 1'073'741'824, 0.0, 1024.0},
      {5'000, 5'000, 0.0, 0.0},
      {5'000, 10, 0.0, 0.0},  // the counter went back: no motion
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
    test::FakeOs os(test::fixture("network-ethernet-and-loopback"));
    prepare(os);
    // One text for each reading of the file, in order. A new FakeOs in every round starts the
    // sequence afresh.
    os.sequences[kEthRx] = {std::to_string(c.before) + "\n", std::to_string(c.after) + "\n"};
    // Sending moves 51,200 bytes throughout, so a swap of the directions shows.
    os.sequences[kEthTx] = {"0\n", "51200\n"};
    std::vector<NetworkInfo> list = NetworkInfo::all(os);
    ASSERT_EQ(names(list), (std::vector<std::string>{"eth0", "lo"}));
    const NetworkInfo& eth0 = list[0];
    EXPECT_EQ(eth0.download, c.download);
    EXPECT_EQ(eth0.totalDownload, c.total_download);
    EXPECT_EQ(eth0.upload, 500.0);
    EXPECT_EQ(eth0.totalUpload, 0.05);
    // lo's counters stay as the fixture has them: 3,267 bytes each way.
    EXPECT_EQ(list[1].upload, 0.0);
    EXPECT_EQ(list[1].totalDownload, 0.0);
  }
}

TEST_F(Network, TheRecordsCarryAddressesAndHardwareAddresses) {
  test::FakeOs os(test::fixture("network-ethernet-and-loopback"));
  prepare(os);
  // Link-layer and IP entries of one name have to merge into one record. The list puts lo first,
  // and the result is expected in that order.
  test::IfaddrsList list;
  list.packet("lo", {0, 0, 0, 0, 0, 0}, 1)
      .packet("eth0", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, 2)
      .ip("lo", "127.0.0.1", "255.0.0.0")
      .ip("eth0", "192.168.1.20", "255.255.255.0")
      .ip("eth0", "fe80::1c2b:3cff:fe4d:5e6f", "ffff:ffff:ffff:ffff::");
  answers.lists = {list};
  std::vector<NetworkInfo> all = NetworkInfo::all(os);
  ASSERT_EQ(names(all), (std::vector<std::string>{"lo", "eth0"}));
  const NetworkInfo& eth0 = all[1];
  ASSERT_EQ(eth0.ipInfo.size(), 2u);
  EXPECT_EQ(platform::ip_text(eth0.ipInfo[0].address), "192.168.1.20");
  EXPECT_EQ(eth0.ipInfo[0].prefix_length, 24);
  EXPECT_EQ(platform::ip_text(eth0.ipInfo[1].address), "fe80::1c2b:3cff:fe4d:5e6f");
  EXPECT_EQ(eth0.macAddr, (platform::MacAddress{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
  EXPECT_EQ(eth0.totalDownload, 30.51);  // 31,992,304 bytes
  EXPECT_EQ(eth0.totalUpload, 0.33);     // 341,330 bytes
  EXPECT_EQ(all[0].ipInfo.size(), 1u);
  // Two readings, each with one enumeration.
  EXPECT_EQ(answers.calls(), 2u);
  EXPECT_EQ(os.reads_of(kEthRx), 2);
}

TEST_F(Network, ThePauseIs100MsBetweenTheReadingsAndOutlastsASignal) {
  test::FakeOs os(test::fixture("network-ethernet-and-loopback"));
  prepare(os);
  os.sequences[kEthRx] = {"0\n", "1000\n"};
  int reads_before_pause = -1;
  // Replaces the sleep that prepare installed, so it must be set after that call.
  os.nanosleep_fn = [&](const struct timespec* request, struct timespec* remain) {
    pauses.push_back(*request);
    reads_before_pause = os.reads_of(kEthRx);
    if (pauses.size() == 1) {
      // A signal arrives 30 ms into the pause.
      *remain = {0, 70'000'000};
      errno = EINTR;
      return -1;
    }
    return 0;
  };
  NetworkInfo info = NetworkInfo::all(os)[0];
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[0].tv_sec, 0);
  EXPECT_EQ(pauses[0].tv_nsec, 100'000'000);
  EXPECT_EQ(pauses[1].tv_nsec, 70'000'000);
  // The count is taken anew at each sleep, so 1 here also means that nothing was read between the
  // interrupted sleep and its continuation.
  EXPECT_EQ(reads_before_pause, 1);
  // The divisor is the 100 ms asked for, however long the pause took.
  EXPECT_EQ(info.download, 9.77);
}

TEST_F(Network, InterfacesCreatedOrRemovedDuringThePause) {
  test::SysClassNet tree;
  tree.set("eth0", 1000, 1000);
  tree.set("usb0", 1000, 1000);
  test::FakeOs os(tree.root());
  prepare(os);
  // usb0 is gone at the second reading and must not be listed. wg0 has no earlier figure to
  // subtract, so its 999,999 bytes count towards the total but give no rate. eth0 gains 1,024
  // bytes, which is 10 KiB/s.
  during_pause = [&] {
    tree.remove("usb0");
    tree.set("wg0", 999'999, 1);
    tree.set("eth0", 2024, 1000);
  };
  std::vector<NetworkInfo> list = NetworkInfo::all(os);
  ASSERT_EQ(names(list), (std::vector<std::string>{"eth0", "wg0"}));
  EXPECT_EQ(list[0].download, 10.0);
  EXPECT_EQ(list[1].download, 0.0);  // first seen by the second reading
  EXPECT_EQ(list[1].totalDownload, 0.95);
}

TEST_F(Network, AnUnreadableDirectoryGivesNoInterfaceAndThePlaceholder) {
  test::FakeOs os(test::empty_root());
  prepare(os);
  EXPECT_TRUE(NetworkInfo::all(os).empty());
  // With nothing to choose from, default_ still returns a record, named "Unknown" and otherwise
  // empty or zero.
  NetworkInfo current = NetworkInfo::default_(os);
  EXPECT_EQ(current.name, "Unknown");
  EXPECT_TRUE(current.ipInfo.empty());
  EXPECT_EQ(current.upload, 0.0);
  EXPECT_EQ(current.download, 0.0);
  EXPECT_EQ(current.totalUpload, 0.0);
  EXPECT_EQ(current.totalDownload, 0.0);
  EXPECT_EQ(current.macAddr, platform::MacAddress{});
}

// An interface for `default_` to choose from.
struct Candidate {
  const char* name;
  std::uint64_t moved;        // bytes received during the pause
  // In list order; an empty one leaves the interface with its link-layer entry alone.
  std::vector<const char*> addresses;
};

class Selection : public Network {
 protected:
  // What `default_` picks among `candidates`, whose indexes follow their
  // order in the list.
  NetworkInfo choose(const std::vector<Candidate>& candidates) {
    test::IfaddrsList list;
    // Also the last byte of the hardware address, which lets a test tell from the address whose
    // record it got.
    std::uint8_t index = 1;
    for (const auto& c : candidates) {
      tree.set(c.name, 1000, 1000);
      list.packet(c.name, {2, 0, 0, 0, 0, index}, index);
      ++index;
      for (const char* a : c.addresses) list.ip(c.name, a, nullptr);
    }
    answers.lists = {list};
    // Holds a copy of the candidates, as the function stays in the fixture after choose has
    // returned. Only the received counter moves, so a candidate with moved 0 is idle in both
    // directions.
    during_pause = [this, candidates] {
      for (const auto& c : candidates) tree.set(c.name, 1000 + c.moved, 1000);
    };
    test::FakeOs os(tree.root());
    prepare(os);
    return NetworkInfo::default_(os);
  }

  test::SysClassNet tree;
};

TEST_F(Selection, LoopbackNamesAreNeverChosen) {
  struct Case {
    const char* name;
    bool chosen;
  };
  // Names that begin with a lower-case "lo" are refused, even lowpan0, and so are those with
  // "loopback" or "Loopback" in them. Case matters: "Lo" and "LOOPBACK" pass.
  const Case cases[] = {
      {"lo", false},        {"lo0", false},        {"lowpan0", false},
      {"loop1", false},     {"Loopback0", false},  {"my-loopback", false},
      {"LOOPBACK", true},   {"l", true},           {"Lo", true},
      {"eth0", true},       {"Loopback", false},   {"xloopbackx", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tree lives as long as the test, so the interfaces of the row before have to go first.
    tree.remove_listing();
    // The candidate has an IPv4 address and traffic, which leaves its name as the one ground for
    // refusal.
    EXPECT_EQ(choose({{c.name, 500, {"10.0.0.2"}}}).name, c.chosen ? c.name : "Unknown");
  }
}

TEST_F(Selection, TheRules) {
  struct Case {
    const char* what;
    std::vector<Candidate> candidates;
    const char* chosen;
  };
  // An IPv4 address is required in any case. Among those that have one, the first with traffic
  // wins, and only without such the first idle one. One byte is enough: over 0.1 s it is 0.0098
  // KiB/s, which rounds to 0.01 and not to zero.
  const Case cases[] = {
      {"only loopback", {{"lo", 800, {"127.0.0.1", "::1"}}}, "Unknown"},
      {"IPv6 only, even with traffic", {{"eth0", 800, {"fe80::1"}}, {"lo", 800, {"127.0.0.1"}}},
       "Unknown"},
      {"no address at all", {{"eth0", 800, {}}}, "Unknown"},
      {"traffic preferred over idle", {{"eth0", 0, {"10.0.0.2"}}, {"eth1", 1, {"10.0.1.2"}}},
       "eth1"},
      {"both idle: the first", {{"eth0", 0, {"10.0.0.2"}}, {"eth1", 0, {"10.0.1.2"}}}, "eth0"},
      {"both busy: the first", {{"eth0", 9, {"10.0.0.2"}}, {"eth1", 900, {"10.0.1.2"}}}, "eth0"},
      {"traffic on an IPv6-only one does not count",
       {{"eth0", 0, {"10.0.0.2"}}, {"wlan0", 5000, {"fe80::1"}}}, "eth0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree.remove_listing();
    EXPECT_EQ(choose(c.candidates).name, c.chosen);
  }
}

TEST_F(Selection, TheChosenRecordIsCompleteWithItsIpv6Addresses) {
  // IPv4 decides the choice, but the record must keep the IPv6 addresses around it, in list order.
  NetworkInfo chosen =
      choose({{"eth0", 1000, {"fe80::1c2b:3cff:fe4d:5e6f", "192.168.1.20", "2001:db8::5"}}});
  ASSERT_EQ(chosen.name, "eth0");
  ASSERT_EQ(chosen.ipInfo.size(), 3u);
  EXPECT_EQ(platform::ip_text(chosen.ipInfo[0].address), "fe80::1c2b:3cff:fe4d:5e6f");
  EXPECT_EQ(platform::ip_text(chosen.ipInfo[2].address), "2001:db8::5");
  EXPECT_EQ(chosen.download, 9.77);
  EXPECT_EQ(chosen.upload, 0.0);
  EXPECT_EQ(chosen.totalDownload, 0.0);  // 2,000 bytes
  EXPECT_EQ(chosen.macAddr, (platform::MacAddress{2, 0, 0, 0, 0, 1}));
}

TEST_F(Selection, EachPassOnItsOwn) {
  tree.set("eth0", 1000, 1000);
  test::FakeOs os(tree.root());
  prepare(os);
  test::IfaddrsList list;
  list.ip("eth0", "10.0.0.2", "255.0.0.0");
  answers.lists = {list};
  InterfaceTable table(os);
  // The two readings that a rate needs, made by hand and without a change between them, so eth0
  // has an address but no traffic.
  table.refresh(InterfaceTable::Unlisted::keep);
  table.refresh(InterfaceTable::Unlisted::remove);
  // The strict pass finds nothing and the lenient one finds eth0, which shows that the fallback to
  // idle interfaces is the caller's second call and not hidden in the first.
  EXPECT_FALSE(NetworkInfo::find_active_network(table, /*require_traffic=*/true));
  auto idle = NetworkInfo::find_active_network(table, /*require_traffic=*/false);
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->name, "eth0");
  EXPECT_EQ(idle->upload, 0.0);
}

}  // namespace

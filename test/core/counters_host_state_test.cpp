// The groups of the machine's state beside its counters, gathered through a
// fake seam: each interface's attributes (from the routing socket's dump
// where the machine's own files are read, else sysfs), the clock and its
// sources, adjtimex, os-release, SELinux and the softirq vectors.
#include <gtest/gtest.h>
#include <linux/if.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "counters.h"
#include "fake_os.h"
#include "netlink_dump.h"

namespace {

namespace sc = system_info_counters;
using std::nullopt;
using opt = std::optional<double>;

// Feeds faked system calls and fixture trees to read_counters and checks the network, time, timex,
// os, selinux and cpu groups of the record that comes back. A test builds a FakeOs over a fixture,
// replaces calls with lambdas where it needs to, gathers the groups it asks for, then compares
// figures and, where a source may refuse, the failures. Some lambdas hold references to locals of
// the test, so those locals must still be alive when read_counters runs. What a lambda stores
// there, such as the instant passed to localtime_r, is checked afterwards.
sc::Groups only(sc::Group g) {
  sc::Groups groups;
  groups.add(g);
  return groups;
}

// Matches the whole recorded text, so a caller passes the event exactly as the fake writes it,
// "call " prefix included.
bool asked(const test::FakeOs& os, const std::string& event) {
  return std::find(os.events.begin(), os.events.end(), event) != os.events.end();
}

// The dump says eth0's MTU is 9000 where the fixture's sysfs says 1500: the
// figure shows which answered.
std::string eth0_dump() {
  // The empty braces zero the other counters, which leaves 99 as the one figure that can be
  // recognised in the result.
  struct rtnl_link_stats64 stats {};
  stats.rx_nohandler = 99;
  return test::Dump()
      .link(2, 1, IFF_UP | IFF_BROADCAST | IFF_MULTICAST | IFF_RUNNING | IFF_LOWER_UP)
      .text(IFLA_IFNAME, "eth0")
      .u32(IFLA_MTU, 9000)
      .u8(IFLA_OPERSTATE, 6)
      .u8(IFLA_CARRIER, 1)
      .attr(IFLA_STATS64, &stats, sizeof stats)
      .done()
      .bytes();
}

TEST(HostStateGroups, NetworkAttributesFromTheDumpOrSysfs) {
  // What the fake would answer and whether it may be asked are separate fields: the /srv/tree case
  // has a dump ready to answer, yet expects that nobody asks for it.
  struct Case {
    const char* what;
    std::string root;
    bool dump_answers;
    bool dump_asked;
    double eth0_mtu;
  };
  const Case cases[] = {
      {"the machine's own root: the dump", "", true, true, 9000},
      {"root /: the dump", "/", true, true, 9000},
      {"a tree under another root: sysfs only", "/srv/tree", true, false, 1500},
      {"the dump refused: sysfs", "", false, true, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os(test::fixture("netclass-ethernet-loopback-down-and-virtual"));
    // The lambda reports a refusal the way a system call does, by errno and a false return, and
    // leaves out untouched. It reads c by reference, which is valid because the gathering ends
    // within the same turn of the loop.
    os.netlink_dump_fn = [&](int, std::string& out) {
      if (!c.dump_answers) {
        errno = EPERM;
        return false;
      }
      out = eth0_dump();
      return true;
    };
    sc::Options options;
    options.root = c.root;
    sc::Counters record = sc::read_counters(os, only(sc::Group::network), options);
    ASSERT_TRUE(record.network);
    EXPECT_TRUE(record.failures.empty());  // a refused dump is no failure: sysfs answered
    EXPECT_EQ(asked(os, "call netlink_dump"), c.dump_asked);
    const std::vector<sc::NetworkCounters>& net = *record.network;
    // An ASSERT, as the indexes below go up to 3 and would run past a shorter list. It leaves the
    // whole test, so later cases are not tried after it fails.
    ASSERT_EQ(net.size(), 4u);
    const sc::NetworkCounters& eth0 = net[1];
    ASSERT_EQ(eth0.device, "eth0");
    EXPECT_EQ(eth0.mtu, opt(c.eth0_mtu));
    // The expected MTU doubles as the selector: 9000 means the dump answered and the counter must
    // be 99, otherwise it must be sysfs's 7. Both figures thus have to come from the same source.
    EXPECT_EQ(eth0.receiveNohandler, opt(c.eth0_mtu == 9000 ? 99 : 7));
    // The dump's message also sets IFF_RUNNING (0x40) and IFF_LOWER_UP (0x10000), so flags taken
    // from it would be 0x11043 and fail here.
    EXPECT_EQ(eth0.flags, opt(0x1003));  // sysfs's, either way
    // The dump built above carries no speed, so this figure has to be read from sysfs even when
    // the dump answers.
    EXPECT_EQ(eth0.speedMbps, opt(1000));
    // Interfaces the dump does not name: sysfs, every attribute.
    const sc::NetworkCounters& veth0 = net[3];
    ASSERT_EQ(veth0.device, "veth0");
    // A speed of -1 is passed on as it was read, but it gives no byte rate: the next check wants
    // speedBytes absent, not a negative number.
    EXPECT_EQ(veth0.speedMbps, opt(-1));
    EXPECT_EQ(veth0.speedBytes, nullopt);
    EXPECT_EQ(veth0.broadcast, "ff:ff:ff:ff:ff:ff");
    EXPECT_EQ(veth0.duplex, "full");
    EXPECT_EQ(veth0.ifalias, "to container");
    EXPECT_EQ(veth0.addressAssignType, opt(3));
    EXPECT_EQ(veth0.carrierChanges, opt(2));
    EXPECT_EQ(veth0.carrierUpChanges, opt(1));
    EXPECT_EQ(veth0.carrierDownChanges, opt(1));
    EXPECT_EQ(veth0.deviceId, opt(0x1f));
    EXPECT_EQ(veth0.dormant, opt(0));
    EXPECT_EQ(veth0.flags, opt(0x11003));
    EXPECT_EQ(veth0.ifaceId, opt(5));
    EXPECT_EQ(veth0.ifaceLink, opt(4));
    EXPECT_EQ(veth0.ifaceLinkMode, opt(1));
    EXPECT_EQ(veth0.nameAssignType, opt(3));
    EXPECT_EQ(veth0.netDevGroup, opt(2));
    EXPECT_EQ(veth0.protocolType, opt(1));
    EXPECT_EQ(veth0.transmitQueueLength, opt(1000));
    EXPECT_EQ(veth0.receiveNohandler, opt(12));
    const sc::NetworkCounters& ifb0 = net[2];
    // Absent is not the same as zero: veth0 reports dormant as 0, while ifb0 must have no value at
    // all for these attributes.
    EXPECT_EQ(ifb0.carrier, nullopt);
    EXPECT_EQ(ifb0.dormant, nullopt);
    EXPECT_EQ(ifb0.nameAssignType, nullopt);
  }
}

// Gathers twice through one fake, first with a zone to be had and then with localtime_r failing,
// to show that losing the zone costs neither the rest of the group nor the clock sources.
TEST(HostStateGroups, TimeZoneAndClockSources) {
  test::FakeOs os(test::fixture("clocksource-tsc-and-hpet"));
  os.clock_gettime_fn = [](clockid_t, struct timespec* ts) {
    ts->tv_sec = 1700000000;
    // Half a second in nanoseconds: 1700000000 + 500000000 / 1e9 gives the 1700000000.5 expected
    // below.
    ts->tv_nsec = 500'000'000;
    return 0;
  };
  // Starts at 0 so that the later check also fails if localtime_r is not called.
  time_t zone_asked = 0;
  os.localtime_r_fn = [&](const time_t* t, struct tm* out) {
    zone_asked = *t;
    // Clears the whole struct first, so that fields the lambda does not set are zero and not
    // leftovers from the stack.
    std::memset(out, 0, sizeof *out);
    // Seconds east of UTC, so 7200 is two hours ahead.
    out->tm_gmtoff = 7200;
    out->tm_zone = "CEST";
    return out;
  };
  sc::Counters record = sc::read_counters(os, only(sc::Group::time), {});
  ASSERT_TRUE(record.time);
  EXPECT_TRUE(record.failures.empty());
  EXPECT_DOUBLE_EQ(record.time->seconds, 1700000000.5);
  EXPECT_EQ(zone_asked, 1700000000);  // the zone of the instant read
  EXPECT_EQ(record.time->zone, "CEST");
  EXPECT_EQ(record.time->zoneOffsetSeconds, opt(7200));
  ASSERT_EQ(record.time->clockSources.size(), 2u);
  EXPECT_EQ(record.time->clockSources[0].device, "0");
  EXPECT_EQ(record.time->clockSources[0].available, (std::vector<std::string>{"tsc", "hpet", "acpi_pm"}));
  EXPECT_EQ(record.time->clockSources[1].current, "hpet");

  // The zone cannot be had: no zone, the call named; the sources kept.
  os.localtime_r_fn = nullptr;
  os.fail = "call localtime_r";
  // The first gathering already made one call to localtime_r, so the one to fail is the second.
  os.fail_nth = 2;
  os.fail_errno = EOVERFLOW;
  record = sc::read_counters(os, only(sc::Group::time), {});
  ASSERT_TRUE(record.time);
  EXPECT_EQ(record.time->zone, nullopt);
  EXPECT_EQ(record.time->clockSources.size(), 2u);
  // Exactly one failure: the clock and its sources add none of their own. Its path holds the bare
  // name of the call, since no file is involved.
  ASSERT_EQ(record.failures.size(), 1u);
  EXPECT_EQ(record.failures[0].group, "time");
  EXPECT_EQ(record.failures[0].code, "EOVERFLOW");
  EXPECT_EQ(record.failures[0].path, "localtime_r");
}

TEST(HostStateGroups, TimexOsAndSelinux) {
  struct Case {
    const char* what;
    const char* fixture;
    bool adjtimex_works;
    // Whether each source is expected to give a value; the group itself is in the record either
    // way.
    bool timex, os;
    std::vector<std::string> failures;  // "group code path"
  };
  const Case cases[] = {
      {"every source", "os-release-in-usr-lib", true, true, true, {}},
      {"adjtimex refused, no os-release", "empty", false, false, false,
       {"timex EPERM adjtimex"}},  // a machine without os-release: no failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os(test::fixture(c.fixture));
    os.adjtimex_fn = [&](struct timex* t) {
      if (!c.adjtimex_works) {
        errno = EPERM;
        return -1;
      }
      // STA_NANO sets the unit of offset: with it 1500 is nanoseconds, or 1.5e-6 s, and without it
      // the same number would be microseconds. STA_UNSYNC is left out, in keeping with the
      // synchronised clock expected below.
      t->status = STA_NANO | STA_PLL;
      t->offset = 1500;  // ns
      // The tick is in microseconds whatever the status says, so 10000 becomes 0.01 s.
      t->tick = 10000;
      t->tai = 37;
      return TIME_OK;
    };
    sc::Groups groups;
    groups.add(sc::Group::timex);
    groups.add(sc::Group::os);
    groups.add(sc::Group::selinux);
    sc::Counters record = sc::read_counters(os, groups, {});
    ASSERT_TRUE(record.timex && record.os && record.selinux);
    // There are two levels here: the outer optional, asserted above, says the group was asked for,
    // and the inner one says whether its source answered. Hence the double dereference further
    // down.
    EXPECT_EQ(record.timex->has_value(), c.timex);
    EXPECT_EQ(record.os->has_value(), c.os);
    std::vector<std::string> failures;
    for (const sc::Failure& f : record.failures) failures.push_back(f.group + " " + f.code + " " + f.path);
    EXPECT_EQ(failures, c.failures);
    if (c.timex) {
      const sc::TimexCounters& t = **record.timex;
      EXPECT_TRUE(t.synchronised);
      EXPECT_DOUBLE_EQ(t.offsetSeconds, 1.5e-6);
      EXPECT_DOUBLE_EQ(t.tickSeconds, 0.01);
      EXPECT_DOUBLE_EQ(t.taiOffsetSeconds, 37);
      EXPECT_DOUBLE_EQ(t.status, STA_NANO | STA_PLL);
    }
    if (c.os) {
      const sc::OsCounters& o = **record.os;
      EXPECT_EQ(o.id, "fedora");
      EXPECT_EQ(o.versionCodename, "");
      EXPECT_EQ(o.versionNumber, opt(38));
      EXPECT_EQ(o.variantId, "workstation");
    }
    // Neither fixture of the table has SELinux, which must read as disabled with no mode, and
    // without an entry in the failures compared above.
    EXPECT_FALSE(record.selinux->enabled);
    EXPECT_EQ(record.selinux->currentMode, nullopt);
  }
  test::FakeOs os(test::fixture("selinux-enforcing-configured-permissive"));
  sc::Counters record = sc::read_counters(os, only(sc::Group::selinux), {});
  ASSERT_TRUE(record.selinux);
  EXPECT_TRUE(record.selinux->enabled);
  // The running mode (1) and the configured one (0) differ in this fixture on purpose, so a reader
  // that filled both from one source would fail.
  EXPECT_EQ(record.selinux->currentMode, opt(1));
  EXPECT_EQ(record.selinux->configMode, opt(0));
}

// A kernel's softirq line with eight vectors: those eight, by name.
TEST(HostStateGroups, SoftirqVectorsOfTheCpuGroup) {
  test::FakeOs os(test::fixture("x86-desktop"));
  os.sysconf_fn = [](int) { return 100L; };
  sc::Counters record = sc::read_counters(os, only(sc::Group::cpu), {});
  ASSERT_TRUE(record.cpu);
  std::vector<std::pair<std::string, double>> expected = {
      {"hi", 0}, {"timer", 21755}, {"net_tx", 12}, {"net_rx", 39},
      {"block", 1137}, {"block_iopoll", 231}, {"tasklet", 21459}, {"sched", 2263},
  };
  // Compares an ordered list of pairs, so a vector out of order, an extra one or a missing one
  // fails as surely as a wrong count.
  EXPECT_EQ(record.cpu->softirqs.entries, expected);
}

}  // namespace

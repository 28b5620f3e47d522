// Sources that fail or hold text out of their format: the counters record
// names each (group, errno name or EPARSE, path), leaves that source's
// figures absent and reads the rest; a figure whose text is not a number is
// absent, never a number the text did not say.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "counters.h"
#include "process_os.h"
#include "platform/diskstats.h"
#include "platform/meminfo.h"
#include "platform/net_dev.h"
#include "platform/stat.h"

namespace {

namespace sc = system_info_counters;
using std::nullopt;
using u64 = std::optional<std::uint64_t>;

std::vector<std::string> failures_of(const sc::Counters& c) {
  std::vector<std::string> out;
  for (const sc::Failure& f : c.failures) out.push_back(f.group + " " + f.code + " " + f.path);
  return out;
}

// The host fixture with the sources it lacks (memory, uname) given.
struct HostSeam : test::ProcessOs {
  HostSeam() : test::ProcessOs(test::fixture("counters-host")) {
    files["proc/meminfo"] = "MemTotal: 100 kB\nHugePages_Total: 2\n";
    uname_fn = [](struct utsname* u) {
      *u = {};
      return 0;
    };
  }
};

sc::Groups all_groups() {
  sc::Groups g = sc::Groups::defaults();
  g.add(sc::Group::processes);
  return g;
}

TEST(CountersFailures, ACleanReadingNamesNoFailureAndTimesEveryGroupAsked) {
  HostSeam os;
  sc::Counters c = sc::read_counters(os, all_groups(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  for (auto seconds : {c.durations.cpu, c.durations.memory, c.durations.cgroup,
                       c.durations.filesystems, c.durations.disks, c.durations.network,
                       c.durations.host, c.durations.process, c.durations.processes}) {
    ASSERT_TRUE(seconds.has_value());
    EXPECT_GE(*seconds, 0);
  }
  sc::Groups two;
  two.add(sc::Group::memory);
  two.add(sc::Group::host);
  sc::Counters some = sc::read_counters(os, two, {});
  EXPECT_TRUE(some.durations.memory && some.durations.host);
  EXPECT_FALSE(some.durations.cpu || some.durations.disks || some.durations.process);
}

// Each source garbled or unreadable alone, on the host fixture: the record
// names it with its group, and the figures of the source are gone.
TEST(CountersFailures, EachSourceGarbledOrUnreadableIsNamed) {
  struct Case {
    const char* what;
    const char* path;              // relative to the root
    std::optional<std::string> text;  // nothing: the read fails with `error`
    int error;
    std::vector<std::string> failures;
  };
  const Case cases[] = {
      {"descriptors exhausted at /proc/stat", "proc/stat", nullopt, EMFILE,
       {"cpu EMFILE /proc/stat"}},
      {"/proc/stat without its cpu lines", "proc/stat", "intr 5\nctxt 6\n", 0,
       {"cpu EPARSE /proc/stat"}},
      {"/proc/loadavg not numbers", "proc/loadavg", "high higher highest 1/2 3\n", 0,
       {"cpu EPARSE /proc/loadavg"}},
      {"/proc/meminfo without a parseable line", "proc/meminfo", "MemTotal: lots\nnothing here\n", 0,
       {"memory EPARSE /proc/meminfo"}},
      {"/proc/meminfo replaced by nothing", "proc/meminfo", "", 0, {"memory EPARSE /proc/meminfo"}},
      {"/proc/meminfo denied", "proc/meminfo", nullopt, EACCES, {"memory EACCES /proc/meminfo"}},
      {"/proc/mounts not a mount table", "proc/mounts", "garbage\n", 0,
       {"filesystems EPARSE /proc/mounts"}},
      {"/proc/diskstats not its columns", "proc/diskstats", "8 0 sda many reads\n", 0,
       {"disks EPARSE /proc/diskstats"}},
      {"/proc/diskstats gone", "proc/diskstats", nullopt, ENOENT, {"disks ENOENT /proc/diskstats"}},
      {"/proc/net/dev without its header", "proc/net/dev",
       "  eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n", 0, {"network EPARSE /proc/net/dev"}},
      {"/proc/uptime not a number", "proc/uptime", "soon\n", 0, {"host EPARSE /proc/uptime"}},
      {"/proc/self/stat not a stat line", "proc/self/stat", "4242 no parentheses\n", 0,
       {"process EPARSE /proc/self/stat"}},
      {"/proc/self/cgroup denied", "proc/self/cgroup", nullopt, EACCES,
       {"cgroup EACCES /proc/self/cgroup"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostSeam os;
    if (c.text) {
      os.files[c.path] = *c.text;
    } else {
      os.fail = std::string("read ") + c.path;
      os.fail_errno = c.error;
    }
    sc::Counters r = sc::read_counters(os, sc::Groups::defaults(), {});
    EXPECT_EQ(failures_of(r), c.failures);
    // The other groups are read as on a clean seam.
    const std::string failed_group = c.failures[0].substr(0, c.failures[0].find(' '));
    if (failed_group != "memory") {
      EXPECT_FALSE(r.memory->entries.empty());
    }
    if (failed_group != "network") {
      EXPECT_EQ(r.network->size(), 2u);
    }
    if (failed_group != "disks") {
      EXPECT_FALSE(r.disks->empty());
    }
    if (failed_group != "cpu") {
      EXPECT_EQ(r.cpu->cpus.size(), 2u);
    }
  }
}

TEST(CountersFailures, GarbledSourcesLeaveTheirFiguresAbsent) {
  HostSeam os;
  os.files["proc/stat"] = "intr 5\n";
  os.files["proc/net/dev"] = "eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n";
  os.files["proc/meminfo"] = "MemTotal: -1 kB\n";
  sc::Counters c = sc::read_counters(os, sc::Groups::defaults(), {});
  EXPECT_TRUE(c.cpu->cpus.empty());
  EXPECT_TRUE(c.network->empty());
  EXPECT_TRUE(c.memory->entries.empty());
  EXPECT_EQ(failures_of(c), (std::vector<std::string>{"cpu EPARSE /proc/stat",
                                                      "memory EPARSE /proc/meminfo",
                                                      "network EPARSE /proc/net/dev"}));
}

// A missing source that this machine may simply not have is no failure:
// no control group, no udev database.
TEST(CountersFailures, AnAbsentOptionalSourceIsNoFailure) {
  HostSeam os;
  os.fail = "open run/udev/data";
  os.fail_errno = ENOENT;
  sc::Counters c = sc::read_counters(os, sc::Groups::defaults(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
}

// An unreadable sys/class/net: no interface's state is known, so none is
// said to be down, and the directory is named.
TEST(CountersFailures, UnreadableClassNetLeavesEveryInterfaceStateAbsent) {
  HostSeam os;
  os.fail = "open sys/class/net";
  os.fail_errno = EACCES;
  sc::Counters c = sc::read_counters(os, sc::Groups::defaults(), {});
  ASSERT_EQ(c.network->size(), 2u);
  for (const sc::NetworkCounters& n : *c.network) {
    EXPECT_EQ(n.up, nullopt) << n.device;
    EXPECT_EQ(n.operState, nullopt) << n.device;
    EXPECT_EQ(n.receiveBytes > 0, true) << n.device;  // its traffic is still known
  }
  EXPECT_EQ(failures_of(c), std::vector<std::string>{"network EACCES /sys/class/net"});
  // One interface's operstate unreadable: only its state is unknown.
  HostSeam one;
  one.fail = "read sys/class/net/eth0/operstate";
  sc::Counters d = sc::read_counters(one, sc::Groups::defaults(), {});
  EXPECT_EQ(d.network->at(0).up, false);  // lo: "unknown" is not "up"
  EXPECT_EQ(d.network->at(1).up, nullopt);
  EXPECT_EQ(failures_of(d), std::vector<std::string>{});
}

// /proc/stat's keyed lines and processor counters as the counters read
// them: the digits of the text, or absent.
TEST(CountersFailures, StatFiguresAreTheDigitsOrAbsent) {
  struct Case {
    const char* line;
    u64 strict;
  };
  const Case cases[] = {
      {"ctxt 777", 777},
      {"ctxt +7", 7},
      {"ctxt 18446744073709551615", UINT64_MAX},
      {"ctxt -1", nullopt},
      {"ctxt 18446744073709551616", nullopt},
      {"ctxt 12a", nullopt},
      {"ctxt", nullopt},
      {"ctxt 0x10", nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    platform::StatFigures f = platform::parse_stat(std::string("cpu  1 2 3 4\n") + c.line + "\n");
    EXPECT_EQ(f.checked.ctxt, c.strict);
  }
  // An oversized btime: the counters have none; the host facet's boot time
  // still folds its characters, as it always has.
  platform::StatFigures big = platform::parse_stat("btime 99999999999999999999\n");
  EXPECT_EQ(big.checked.btime, nullopt);
  EXPECT_TRUE(big.btime.has_value());

  struct Line {
    const char* line;
    std::vector<u64> counts;  // user .. guest_nice
  };
  const Line lines[] = {
      {"cpu0 1 2 3 4 5 6 7 8 9 10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"cpu0 1 2 3 4", {1, 2, 3, 4, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt}},
      {"cpu0 1 -2 x 4 18446744073709551616 6 7 8 9 10",
       {1, nullopt, nullopt, 4, nullopt, 6, 7, 8, 9, 10}},
      {"cpu0", {nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt}},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.line);
    platform::CpuCounts c = platform::parse_cpu_counts(l.line);
    EXPECT_EQ((std::vector<u64>{c.user, c.nice, c.system, c.idle, c.iowait, c.irq, c.softirq,
                                c.steal, c.guest, c.guest_nice}),
              l.counts);
  }
}

// The same through the record: no figure the text did not say.
TEST(CountersFailures, MalformedStatFiguresAreAbsentFromTheRecord) {
  HostSeam os;
  os.files["proc/stat"] =
      "cpu  1 2 3 4\ncpu0 101 x 102\nctxt -1\nbtime 77666666666666666666666\n"
      "processes 12b\nintr 18446744073709551616 1\nprocs_running 2\n";
  sc::Groups groups;
  groups.add(sc::Group::cpu);
  sc::Counters c = sc::read_counters(os, groups, {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  const sc::CpuCounters& cpu = *c.cpu;
  EXPECT_EQ(cpu.contextSwitches, nullopt);
  EXPECT_EQ(cpu.bootTime, nullopt);
  EXPECT_EQ(cpu.forks, nullopt);
  EXPECT_EQ(cpu.interrupts, nullopt);
  EXPECT_EQ(cpu.procsRunning, std::optional<double>(2));
  EXPECT_EQ(cpu.procsBlocked, nullopt);  // no such line
  ASSERT_EQ(cpu.cpus.size(), 1u);
  EXPECT_EQ(cpu.cpus[0].user, std::optional<double>(1.01));
  EXPECT_EQ(cpu.cpus[0].nice, nullopt);
  EXPECT_EQ(cpu.cpus[0].system, std::optional<double>(1.02));
  EXPECT_EQ(cpu.cpus[0].idle, nullopt);  // missing from the line: absent, not 0
  EXPECT_EQ(cpu.cpus[0].guestNice, nullopt);
}

// The readers' own word on each file's format.
TEST(CountersFailures, ReadersTellUnreadableFromMalformed) {
  using State = platform::Source::State;
  test::FakeOs os;
  os.files["proc/stat"] = "no cpu here\n";
  os.files["proc/net/dev"] =
      "Inter-|   Receive                            |  Transmit\n"
      " face |bytes    packets errs drop fifo frame compressed multicast|bytes\n";
  os.files["proc/diskstats"] = "\n  \n";
  std::string text;
  platform::StatFigures stat;
  EXPECT_EQ(platform::read_stat(os, text, stat).state, State::malformed);
  std::vector<platform::NetDevCounters> net;
  EXPECT_EQ(platform::read_net_dev(os, net).state, State::read);  // a header, no interface
  std::vector<platform::DiskStats> disks;
  EXPECT_EQ(platform::read_diskstats(os, disks).state, State::read);  // no block device
  std::vector<platform::MeminfoLine> lines;
  platform::Source meminfo = platform::read_meminfo(os, text, lines);
  EXPECT_EQ(meminfo.state, State::unreadable);
  EXPECT_EQ(meminfo.error, ENOENT);
}

}  // namespace

// A kernel without control groups has no /proc/self/cgroup: the group is
// absent, and no read failed.
TEST(CountersFailures, NoControlGroupsIsNoFailure) {
  HostSeam os;
  os.fail = "read proc/self/cgroup";
  os.fail_errno = ENOENT;
  sc::Groups g;
  g.add(sc::Group::cgroup);
  sc::Counters c = sc::read_counters(os, g, {});
  EXPECT_FALSE(c.cgroup->has_value());
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
}

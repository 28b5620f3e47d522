// The counters record gathered from fixture trees through a fake seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "counters.h"
#include "fake_os.h"
#include "process_os.h"
#include "platform/udev.h"
#include "errno_name.h"

namespace {

namespace sc = system_info_counters;
using std::nullopt;
using opt = std::optional<double>;
// Gathers counters from fixture trees through fake systems, sometimes group by group (read_disks,
// read_network, read_cgroup and the like) and sometimes whole through read_counters with a set of
// groups and options. The fakes supply files, the process id, uname and statvfs, and log what was
// touched, so the tests can check both the figures and which sources were read. Raw kernel units
// must come out as bytes and seconds. A figure that could not be had is nullopt and an unlimited
// one is this infinity, and neither may be mistaken for 0.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Counters, OnlyTheGroupsAsked) {
  test::ProcessOs os(test::fixture("counters-host"));
  sc::Groups groups;
  groups.add(sc::Group::disks);
  groups.add(sc::Group::host);
  // Stands in for the running machine's uname. Zeroing the struct first leaves the fields not set
  // here as empty, terminated strings.
  os.uname_fn = [](struct utsname* u) {
    std::memset(u, 0, sizeof *u);
    std::strcpy(u->sysname, "Linux");
    std::strcpy(u->machine, "x86_64");
    return 0;
  };
  sc::Counters c = sc::read_counters(os, groups, {});
  // A group that was not asked for stays an empty optional, which differs from a group that was
  // read and found empty.
  EXPECT_FALSE(c.cpu || c.memory || c.cgroup || c.filesystems || c.network || c.process ||
               c.processes);
  ASSERT_TRUE(c.disks && c.host);
  EXPECT_EQ(c.host->sysname, "Linux");
  EXPECT_EQ(c.host->machine, "x86_64");
  EXPECT_EQ(c.host->uptimeSeconds, opt(12345.67));
  EXPECT_EQ(c.host->time, 1'700'010'000.0);
  // The defaults: every group but the process table.
  sc::Groups d = sc::Groups::defaults();
  for (sc::Group g : {sc::Group::cpu, sc::Group::memory, sc::Group::cgroup,
                      sc::Group::filesystems, sc::Group::disks, sc::Group::network,
                      sc::Group::host, sc::Group::process}) {
    EXPECT_TRUE(d.has(g));
  }
  // The process table has to be asked for by name.
  EXPECT_FALSE(d.has(sc::Group::processes));
  EXPECT_EQ(sc::group_named("processes"), sc::Group::processes);
  // Group names are matched with their case: "cpu" is a group, "Cpu" is none.
  EXPECT_EQ(sc::group_named("Cpu"), nullopt);
}

// What the caller will not report is listed without its costly figures:
// an excluded mount's statvfs is never asked, an excluded interface's
// state and an excluded device's udev record never read.
TEST(Counters, WhatTheCallerWillNotReportIsListedButNotRead) {
  test::FakeOs os(test::fixture("counters-host"));
  std::vector<std::string> asked;
  // Keeps the list of asked paths whole should the reader ask about mounts from several threads at
  // once.
  std::mutex asked_lock;
  os.statvfs_fn = [&](const char* path, struct statvfs* buf) {
    std::lock_guard<std::mutex> lock(asked_lock);
    asked.emplace_back(path);
    std::memset(buf, 0, sizeof *buf);
    // With 100 blocks of 4096 bytes the size must come out as 409600.
    buf->f_frsize = 4096;
    buf->f_blocks = 100;
    return 0;
  };
  sc::Groups groups;
  for (sc::Group g : {sc::Group::filesystems, sc::Group::network, sc::Group::disks}) groups.add(g);
  sc::Options options;
  // Each option names entries exactly as their source lists them: mount points with their blanks,
  // interface names and device names.
  options.mounts_unasked = {"/mnt/my disk", "/srv/nfs"};
  options.links_unread = {"lo"};
  options.devices_undescribed = {"sda"};
  sc::Counters c = sc::read_counters(os, groups, options);
  // The root is the one mount left to ask. An excluded mount that was asked after all would add
  // its path here, even if its answer were thrown away.
  EXPECT_EQ(asked, std::vector<std::string>{"/"});
  ASSERT_TRUE(c.filesystems && c.network && c.disks);
  ASSERT_EQ(c.filesystems->size(), 3u);
  EXPECT_EQ((*c.filesystems)[0].sizeBytes, opt(409600));
  for (std::size_t i : {1, 2}) {
    const sc::FilesystemCounters& fs = (*c.filesystems)[i];
    // Neither a size nor an error: a mount that was left out on purpose has not failed.
    EXPECT_FALSE(fs.sizeBytes || fs.error) << fs.mountPoint;
  }
  for (const sc::NetworkCounters& n : *c.network) {
    // The state comes from files of each interface's own and is missing for lo alone. The byte
    // counts come from the shared /proc/net/dev, so they stay filled for lo too.
    EXPECT_EQ(n.operState.has_value(), n.device != "lo") << n.device;
    EXPECT_GT(n.receiveBytes, 0) << n.device;
  }
  // Counts logged operations whose text contains the path, whatever the operation was.
  auto touched = [&](std::string_view path) {
    return std::count_if(os.events.begin(), os.events.end(),
                         [&](const std::string& e) { return e.find(path) != std::string::npos; });
  };
  EXPECT_EQ(touched("sys/class/net/lo"), 0);
  // The counterpart to the zero above: it shows that the log does record such reads, without which
  // a count of 0 for lo would prove nothing.
  EXPECT_GT(touched("sys/class/net/eth0"), 0);
  ASSERT_EQ(c.disks->size(), 3u);
  // The same tree does hold a udev record for sda, which DisksInBytesAndSeconds reads, so the
  // missing model is due to the option alone.
  EXPECT_EQ((*c.disks)[0].model, nullopt);
  // The exclusion covers the named device only; the third disk is described as usual.
  EXPECT_EQ((*c.disks)[2].model, "WDC PC SN730 SDBQNTY-512G-1001");
  // Leaving things out by option must not be recorded as a failure.
  EXPECT_TRUE(c.failures.empty());
}

TEST(Counters, DisksInBytesAndSeconds) {
  test::FakeOs os(test::fixture("counters-host"));
  std::vector<sc::DiskCounters> disks = sc::read_disks(os);
  ASSERT_EQ(disks.size(), 3u);
  const sc::DiskCounters& sda = disks[0];
  EXPECT_EQ(sda.device, "sda");
  // The fixture numbers this disk's counters from 1001 to 1017 in column order, so each expected
  // figure tells which column it came from.
  EXPECT_EQ(sda.readsCompleted, 1001);
  EXPECT_EQ(sda.readsMerged, 1002);
  // A sector in diskstats is 512 bytes whatever the device's own block size: 1003 sectors are
  // 513536 bytes.
  EXPECT_EQ(sda.readBytes, 1003.0 * 512);
  // Milliseconds become seconds. Exact comparison works because 1004 / 1000 rounds to the same
  // double as the literal 1.004; multiplying by 0.001 could miss it by the last bit.
  EXPECT_EQ(sda.readSeconds, 1.004);
  EXPECT_EQ(sda.writesCompleted, 1005);
  EXPECT_EQ(sda.writesMerged, 1006);
  EXPECT_EQ(sda.writtenBytes, 1007.0 * 512);
  EXPECT_EQ(sda.writeSeconds, 1.008);
  // The number of requests under way at this moment, so it is passed on unscaled while its
  // neighbours are turned into seconds.
  EXPECT_EQ(sda.ioInProgress, 1009);
  EXPECT_EQ(sda.ioSeconds, 1.010);
  EXPECT_EQ(sda.ioWeightedSeconds, 1.011);
  EXPECT_EQ(sda.discardsCompleted, opt(1012));
  EXPECT_EQ(sda.discardsMerged, opt(1013));
  // Discards follow the same rule of 512 bytes to a sector, but stay optional, as older kernels do
  // not count them.
  EXPECT_EQ(sda.discardedBytes, opt(1014.0 * 512));
  EXPECT_EQ(sda.discardSeconds, opt(1.015));
  EXPECT_EQ(sda.flushesCompleted, opt(1016));
  EXPECT_EQ(sda.flushSeconds, opt(1.017));
  EXPECT_EQ(disks[2].device, "nvme0n1");
  EXPECT_EQ(disks[2].major, 259);

  // What udev's database says of each: all of it, some of it (an empty
  // value is none), nothing (no record of sda1); nothing at all without a
  // database.
  using S = std::optional<std::string>;
  EXPECT_EQ(sda.model, S("Samsung_SSD_860_EVO_500GB"));
  EXPECT_EQ(sda.path, S("pci-0000:00:17.0-ata-1"));
  EXPECT_EQ(sda.revision, S("RVT04B6Q"));
  EXPECT_EQ(sda.serial, S("S3Z1NB0K123456A"));
  EXPECT_EQ(sda.wwn, S("0x5002538e40a1b2c3"));
  EXPECT_EQ(disks[2].model, S("WDC PC SN730 SDBQNTY-512G-1001"));
  EXPECT_EQ(disks[2].path, S("pci-0000:02:00.0-nvme-1"));
  EXPECT_EQ(disks[2].serial, std::nullopt);
  EXPECT_EQ(disks[2].wwn, std::nullopt);
  EXPECT_EQ(disks[1].model, std::nullopt);
  // A tree without a udev database still lists its disks; they simply lack a description.
  test::FakeOs without(test::fixture("diskstats-old-kernels"));
  for (const sc::DiskCounters& d : sc::read_disks(without)) EXPECT_EQ(d.model, std::nullopt) << d.device;
}

TEST(Udev, PropertiesInTheirOrderAndNothingElse) {
  std::vector<platform::UdevProperty> p;
  // One text with each rule in it. Lines that do not start with "E:" are passed over.
  // "ID_MODEL=a=b" splits at the first equals sign and keeps "a=b". "=v" has no name and "NOVALUE"
  // no equals sign, so both are dropped. "ID_WWN=" is kept with an empty value, and the last line
  // counts without a line feed.
  platform::parse_udev_properties("S:disk/by-id/x\nE:ID_MODEL=a=b\nE:=v\nE:NOVALUE\nE:ID_WWN=\nI:1\nE:ID_PATH=p", p);
  EXPECT_EQ(p, (std::vector<platform::UdevProperty>{{"ID_MODEL", "a=b"}, {"ID_WWN", ""}, {"ID_PATH", "p"}}));
  EXPECT_EQ(platform::udev_property(p, "ID_PATH"), "p");
  // A property that is missing reads the same as one that is empty, so a caller that takes empty
  // as none covers both with one check.
  EXPECT_EQ(platform::udev_property(p, "ID_SERIAL"), "");
  // Parsing replaces what the vector held, even when the new text is empty. Without that, a vector
  // reused for the next device would still carry the previous device's properties.
  platform::parse_udev_properties("", p);
  EXPECT_TRUE(p.empty());
}

TEST(Counters, NetworkCountersAndState) {
  test::FakeOs os(test::fixture("counters-host"));
  std::vector<sc::NetworkCounters> net = sc::read_network(os);
  ASSERT_EQ(net.size(), 2u);
  const sc::NetworkCounters& lo = net[0];
  EXPECT_EQ(lo.device, "lo");
  // The loopback device reports "unknown", which is a known state other than "up", hence false and
  // not nullopt. The word itself is kept in operState.
  EXPECT_EQ(lo.up, false);  // operstate "unknown"
  EXPECT_EQ(lo.operState, "unknown");
  EXPECT_EQ(lo.speedBytes, nullopt);
  const sc::NetworkCounters& eth0 = net[1];
  EXPECT_EQ(eth0.up, true);
  EXPECT_EQ(eth0.carrier, true);
  EXPECT_EQ(eth0.mtu, opt(1500));
  // The file gives megabits per second: 1000 * 1000000 / 8 is 125000000 bytes per second.
  EXPECT_EQ(eth0.speedBytes, opt(125'000'000));
  EXPECT_EQ(eth0.address, "52:54:00:12:34:56");
  EXPECT_EQ(eth0.receiveBytes, 201);
  // The eighth receive column, 208, stands next to the first transmit column, 209; checking both
  // sides pins down where the two halves meet.
  EXPECT_EQ(eth0.receiveMulticast, 208);
  EXPECT_EQ(eth0.transmitBytes, 209);
  EXPECT_EQ(eth0.transmitCompressed, 216);
}

TEST(Counters, CpuSecondsOfEveryProcessorLine) {
  test::ProcessOs os(test::fixture("counters-host"));
  std::string text;
  platform::StatFigures stat;
  // The caller reads /proc/stat once and hands over the parsed figures, which is what lets several
  // groups share a single read. Everything below depends on this having succeeded.
  ASSERT_TRUE(platform::read_stat(os, text, stat).ok());
  sc::CpuCounters cpu = sc::read_cpu(os, stat);
  ASSERT_EQ(cpu.cpus.size(), 2u);
  // The second line belongs to processor 3: the number is taken from the line itself, as numbers
  // may have gaps and cannot be counted from the position.
  EXPECT_EQ(cpu.cpus[1].cpu, 3);
  EXPECT_EQ(cpu.cpus[1].user, 2.01);
  EXPECT_EQ(cpu.cpus[1].nice, 0.21);
  EXPECT_EQ(cpu.cpus[1].system, 2.02);
  EXPECT_EQ(cpu.cpus[1].idle, 20.03);
  EXPECT_EQ(cpu.cpus[1].iowait, 0.24);
  EXPECT_EQ(cpu.cpus[1].irq, 0.25);
  EXPECT_EQ(cpu.cpus[1].softirq, 0.26);
  EXPECT_EQ(cpu.cpus[1].steal, 0.27);
  // Guest time is reported in a field of its own beside user time, and both are given as they
  // stand.
  EXPECT_EQ(cpu.cpus[1].guest, 0.28);
  EXPECT_EQ(cpu.cpus[1].guestNice, 0.29);
  EXPECT_EQ(cpu.contextSwitches, opt(777777));
  EXPECT_EQ(cpu.forks, opt(8888));
  EXPECT_EQ(cpu.interrupts, opt(555555));
  EXPECT_EQ(cpu.procsRunning, opt(3));
  EXPECT_EQ(cpu.procsBlocked, opt(1));
  EXPECT_EQ(cpu.bootTime, opt(1'700'000'000));
  // The load averages are not part of /proc/stat, so read_cpu takes the system as well as the
  // figures already parsed.
  EXPECT_EQ(cpu.load1, opt(0.52));
  EXPECT_EQ(cpu.load5, opt(1.75));
  EXPECT_EQ(cpu.load15, opt(3.08));
}

TEST(Counters, MemoryUnderTheKernelsNamesInBytes) {
  // A kernel older than MemAvailable: its lines, no estimate added.
  test::FakeOs old(test::fixture("meminfo-old-kernel"));
  // The record takes its names from the file, so a kernel with fewer lines gives fewer entries, in
  // the same order.
  sc::MemoryCounters m = sc::read_memory(old);
  ASSERT_EQ(m.entries.size(), 12u);
  // meminfo counts in units of 1024 bytes: 4000000 kB is 4096000000 bytes.
  EXPECT_EQ(m.entries[0], (std::pair<std::string, double>{"MemTotal", 4000000.0 * 1024}));
  EXPECT_EQ(m.entries[11], (std::pair<std::string, double>{"SwapFree", 524000.0 * 1024}));
  for (const auto& [name, value] : m.entries) EXPECT_NE(name, "MemAvailable");

  // Names with parentheses kept; counts without a unit stay counts.
  test::FakeOs os;
  // A fake without a tree, given this one file, keeps the three cases side by side: a name with
  // parentheses, a count without a unit and a size.
  os.files["proc/meminfo"] =
      "Active(anon):     123 kB\nHugePages_Total:       8\nHugepagesize:    2048 kB\n";
  m = sc::read_memory(os);
  ASSERT_EQ(m.entries.size(), 3u);
  EXPECT_EQ(m.entries[0], (std::pair<std::string, double>{"Active(anon)", 123.0 * 1024}));
  // No "kB" on the line, so the 8 is a number of pages and must not become 8192.
  EXPECT_EQ(m.entries[1], (std::pair<std::string, double>{"HugePages_Total", 8}));
  EXPECT_EQ(m.entries[2], (std::pair<std::string, double>{"Hugepagesize", 2048.0 * 1024}));
  // Without the file the list is empty; there are no entries holding 0.
  EXPECT_TRUE(sc::read_memory(test::FakeOs{}).entries.empty());
}

TEST(Counters, TheCallingProcess) {
  test::ProcessOs os(test::fixture("counters-host"));
  os.getpid_fn = [] { return pid_t{4242}; };
  // The second argument is the boot time in seconds since the epoch. The kernel counts a process's
  // start from boot, so this has to be added to give a date.
  sc::ProcessCounters p = sc::read_process(os, 1'700'000'000);
  EXPECT_EQ(p.pid, 4242);
  EXPECT_EQ(p.cpuUserSeconds, 12.34);
  EXPECT_EQ(p.cpuSystemSeconds, 5.67);
  EXPECT_EQ(p.threads, 11);
  // 2500.5 seconds after boot: 1700000000 + 2500.5 is 1700002500.5.
  EXPECT_EQ(p.startTime, 1'700'000'000 + 2500.5);
  EXPECT_EQ(p.virtualBytes, 987654321);
  EXPECT_EQ(p.dataBytes, opt(98765.0 * 1024));
  // The stat line counts resident memory in pages: 2500 pages of 4096 bytes are 10240000 bytes.
  // The virtual size beside it is in bytes already.
  EXPECT_EQ(p.residentBytes, 2500.0 * 4096);
  EXPECT_EQ(p.openFds, opt(5));
  // The limit in force for the process, held as a number so that it can be set against openFds.
  EXPECT_EQ(p.maxFds, opt(4096));
  EXPECT_EQ(p.readBytes, opt(40960));
  EXPECT_EQ(p.writtenBytes, opt(8192));
  EXPECT_EQ(p.minorFaults, opt(10));
  EXPECT_EQ(p.majorFaults, opt(12));
  EXPECT_EQ(p.voluntaryContextSwitches, opt(150));
  EXPECT_EQ(p.involuntaryContextSwitches, opt(7));

  // Unreadable sources leave their figures off, never 0.
  test::ProcessOs bare;
  bare.getpid_fn = [] { return pid_t{7}; };
  // Nothing but the process id can be had here, and the call still returns a record instead of
  // failing.
  sc::ProcessCounters q = sc::read_process(bare, 0);
  EXPECT_EQ(q.openFds, nullopt);
  EXPECT_EQ(q.dataBytes, nullopt);
  EXPECT_EQ(q.maxFds, nullopt);
  EXPECT_EQ(q.readBytes, nullopt);
  // The file is added to the same bare system, so the next read differs in this source alone:
  // "unlimited" becomes infinity, where a missing file gave nullopt.
  bare.files["proc/self/limits"] = "Max open files            unlimited            unlimited            files\n";
  EXPECT_EQ(sc::read_process(bare, 0).maxFds, opt(kInf));

  // A stat line cut short, or with fields that are not numbers: those
  // figures are absent, not 0.
  bare.files["proc/self/stat"] = "7 (node) S 1 7 7 0 -1 4194304 100 0 0 0 -5 x9";
  sc::ProcessCounters cut = sc::read_process(bare, 0);
  EXPECT_EQ(cut.cpuUserSeconds, nullopt);
  EXPECT_EQ(cut.cpuSystemSeconds, nullopt);
  EXPECT_EQ(cut.threads, nullopt);
  EXPECT_EQ(cut.startTime, nullopt);
  EXPECT_EQ(cut.virtualBytes, nullopt);
  EXPECT_EQ(cut.residentBytes, nullopt);
}

TEST(Counters, ProcStatIsReadOncePerCall) {
  // The cpu group, the calling process and the process table each need
  // /proc/stat (the boot time their start times count from).
  using G = sc::Group;
  // Pairs that share the need for /proc/stat, plus the process table alone, so that both a read
  // per group and a second read within one group would be noticed.
  const std::vector<std::vector<G>> asked = {
      {G::processes}, {G::process, G::processes}, {G::cpu, G::processes}, {G::cpu, G::process}};
  for (const auto& groups : asked) {
    // A new fake for each combination, so that the count of reads starts from nothing.
    test::ProcessOs os(test::fixture("processes-and-threads"));
    sc::Groups g;
    for (G one : groups) g.add(one);
    sc::Counters c = sc::read_counters(os, g, sc::Options{});
    // One read also keeps the groups consistent, as they all work from the same boot time and the
    // same moment.
    EXPECT_EQ(os.reads_of("proc/stat"), 1) << groups.size() << " groups, the first " << static_cast<int>(groups[0]);
    // The last combination does not ask for the table. Where it was asked for, it must have rows,
    // or the single read would say little.
    if (c.processes) {
      EXPECT_FALSE(c.processes->empty());
    }
  }
}

// A fixture tree and the record it must give; an empty expected value means that no control group
// is found there.
struct CgroupCase {
  const char* fixture;
  std::optional<sc::CgroupCounters> expected;
};

TEST(Counters, ControlGroupOfBothVersions) {
  // Designated initialisers must keep the order in which the members are declared. The differences
  // show how figures are derived. The working set is usage less inactive cache, 536870912 -
  // 120000000 = 416870912 in the first row, and stops at 0 where the cache is the larger. Version
  // 1 limits memory and swap together, so its swap limit is that figure less the memory limit:
  // 536870912 - 268435456 = 268435456. In the separate groups, 419430400 - 209715200 leaves
  // 209715200.
  const CgroupCase cases[] = {
      {"cgroup-v2-limits",
       sc::CgroupCounters{
           .version = 2, .path = "/system.slice/app.service",
           .cpuPath = "/system.slice/app.service", .cpuacctPath = "/system.slice/app.service", .memoryPath = "/system.slice/app.service", .pidsPath = "/system.slice/app.service",
           .cpuUsageSeconds = 7.500001, .cpuUserSeconds = 5.250002, .cpuSystemSeconds = 2.250003,
           .cpuQuotaMicroseconds = 150000, .cpuPeriodMicroseconds = 100000,
           .cpuPeriods = 41, .cpuThrottledPeriods = 17, .cpuThrottledSeconds = 1.300004,
           .memoryUsageBytes = 536870912, .memoryWorkingSetBytes = 536870912.0 - 120000000,
           .memoryMaxBytes = 1073741824, .memoryHighBytes = 805306368,
           .swapUsageBytes = 4096, .swapMaxBytes = 268435456, .oomKills = 2,
           .pidsCurrent = 23, .pidsMax = 512,
           .cpuPressureWaitingSeconds = 1.500001, .cpuPressureStalledSeconds = 0.500002,
           .memoryPressureWaitingSeconds = 2.500003, .memoryPressureStalledSeconds = 1.250004,
           .ioPressureWaitingSeconds = 7.000005, .ioPressureStalledSeconds = 6.000006}},
      {"cgroup-v2-unlimited",
       sc::CgroupCounters{
           .version = 2, .path = "/user.slice/user-1000.slice/session-2.scope",
           .cpuPath = "/user.slice/user-1000.slice/session-2.scope", .cpuacctPath = "/user.slice/user-1000.slice/session-2.scope", .memoryPath = "/user.slice/user-1000.slice/session-2.scope", .pidsPath = "/user.slice/user-1000.slice/session-2.scope",
           .cpuUsageSeconds = 0.0009, .cpuUserSeconds = 0.0006, .cpuSystemSeconds = 0.0003,
           .cpuQuotaMicroseconds = kInf, .cpuPeriodMicroseconds = 100000,
           .cpuPeriods = 0, .cpuThrottledPeriods = 0, .cpuThrottledSeconds = 0,
           // the inactive cache read after the usage exceeds it
           .memoryUsageBytes = 7340032, .memoryWorkingSetBytes = 0,
           .memoryMaxBytes = kInf, .memoryHighBytes = kInf,
           .swapUsageBytes = 0, .swapMaxBytes = kInf, .oomKills = 0,
           .pidsCurrent = 4, .pidsMax = kInf,
           .cpuPressureWaitingSeconds = 0.000042, .cpuPressureStalledSeconds = nullopt,
           .memoryPressureWaitingSeconds = nullopt, .memoryPressureStalledSeconds = nullopt,
           .ioPressureWaitingSeconds = nullopt, .ioPressureStalledSeconds = nullopt}},
      {"cgroup-v1-limits",
       sc::CgroupCounters{
           .version = 1, .path = "/docker/4f2a9c",
           .cpuPath = "/docker/4f2a9c", .cpuacctPath = "/docker/4f2a9c", .memoryPath = "/docker/4f2a9c", .pidsPath = "/docker/4f2a9c",
           .cpuUsageSeconds = 12.500000001, .cpuUserSeconds = 9.5, .cpuSystemSeconds = 2.75,
           .cpuQuotaMicroseconds = 50000, .cpuPeriodMicroseconds = 100000,
           .cpuPeriods = 73, .cpuThrottledPeriods = 29, .cpuThrottledSeconds = 2.500000003,
           .memoryUsageBytes = 209715200, .memoryWorkingSetBytes = 209715200.0 - 52428800,
           .memoryMaxBytes = 268435456, .memoryHighBytes = nullopt,
           .swapUsageBytes = 10485760, .swapMaxBytes = 536870912.0 - 268435456,
           .oomKills = 5, .pidsCurrent = 31, .pidsMax = 4096,
           .cpuPressureWaitingSeconds = nullopt, .cpuPressureStalledSeconds = nullopt,
           .memoryPressureWaitingSeconds = nullopt, .memoryPressureStalledSeconds = nullopt,
           .ioPressureWaitingSeconds = nullopt, .ioPressureStalledSeconds = nullopt}},
      {"cgroup-v1-unlimited",
       sc::CgroupCounters{
           .version = 1, .path = "/",
           .cpuPath = "/", .cpuacctPath = "/", .memoryPath = "/", .pidsPath = "/",
           .cpuUsageSeconds = 333e-9, .cpuUserSeconds = nullopt, .cpuSystemSeconds = nullopt,
           .cpuQuotaMicroseconds = kInf, .cpuPeriodMicroseconds = 100000,
           .cpuPeriods = nullopt, .cpuThrottledPeriods = nullopt, .cpuThrottledSeconds = nullopt,
           .memoryUsageBytes = 4096, .memoryWorkingSetBytes = nullopt,
           .memoryMaxBytes = kInf, .memoryHighBytes = nullopt,
           .swapUsageBytes = nullopt, .swapMaxBytes = kInf,
           .oomKills = nullopt, .pidsCurrent = nullopt, .pidsMax = kInf,
           .cpuPressureWaitingSeconds = nullopt, .cpuPressureStalledSeconds = nullopt,
           .memoryPressureWaitingSeconds = nullopt, .memoryPressureStalledSeconds = nullopt,
           .ioPressureWaitingSeconds = nullopt, .ioPressureStalledSeconds = nullopt}},
      // Garbled files leave their figures off and the rest reported.
      {"cgroup-v2-garbled-files",
       sc::CgroupCounters{
           .version = 2, .path = "/app",
           .cpuPath = "/app", .cpuacctPath = "/app", .memoryPath = "/app", .pidsPath = "/app",
           .cpuUsageSeconds = nullopt, .cpuUserSeconds = 0.00004, .cpuSystemSeconds = nullopt,
           .cpuQuotaMicroseconds = nullopt, .cpuPeriodMicroseconds = nullopt,
           .cpuPeriods = nullopt, .cpuThrottledPeriods = nullopt, .cpuThrottledSeconds = nullopt,
           .memoryUsageBytes = nullopt, .memoryWorkingSetBytes = nullopt,
           .memoryMaxBytes = nullopt, .memoryHighBytes = nullopt,
           .swapUsageBytes = nullopt, .swapMaxBytes = nullopt, .oomKills = nullopt,
           .pidsCurrent = 7, .pidsMax = nullopt,
           .cpuPressureWaitingSeconds = nullopt, .cpuPressureStalledSeconds = nullopt,
           .memoryPressureWaitingSeconds = nullopt, .memoryPressureStalledSeconds = nullopt,
           .ioPressureWaitingSeconds = nullopt, .ioPressureStalledSeconds = nullopt}},
      // Version 1 may place the process in a different group per
      // hierarchy: each figure comes from its controller's group, and the
      // swap in use from memory.stat alone, not from memory+swap less
      // memory, whose two files differ here by 10 MiB.
      {"cgroup-v1-separate-groups",
       sc::CgroupCounters{
           .version = 1, .path = "/",
           .cpuPath = "/", .cpuacctPath = "/", .memoryPath = "/process_api/00f4557c",
           .pidsPath = "/user.slice",
           .cpuUsageSeconds = 4.2, .cpuUserSeconds = 3.1, .cpuSystemSeconds = 0.9,
           .cpuQuotaMicroseconds = kInf, .cpuPeriodMicroseconds = 100000,
           .cpuPeriods = 0, .cpuThrottledPeriods = 0, .cpuThrottledSeconds = 0,
           .memoryUsageBytes = 104857600, .memoryWorkingSetBytes = 104857600.0 - 20971520,
           .memoryMaxBytes = 209715200, .memoryHighBytes = nullopt,
           .swapUsageBytes = 8388608, .swapMaxBytes = 419430400.0 - 209715200,
           .oomKills = 1, .pidsCurrent = 12, .pidsMax = kInf,
           .cpuPressureWaitingSeconds = nullopt, .cpuPressureStalledSeconds = nullopt,
           .memoryPressureWaitingSeconds = nullopt, .memoryPressureStalledSeconds = nullopt,
           .ioPressureWaitingSeconds = nullopt, .ioPressureStalledSeconds = nullopt}},
      // A limit set only above the group (hierarchical_memory_limit), and a
      // host without swap: none in use, though the memory+swap counter read
      // after the memory counter is 512 KiB higher.
      {"cgroup-v1-parent-limit-no-swap",
       sc::CgroupCounters{
           .version = 1, .path = "/kubepods/pod1/ctr",
           .cpuPath = "/kubepods/pod1/ctr", .cpuacctPath = "/kubepods/pod1/ctr",
           .memoryPath = "/kubepods/pod1/ctr", .pidsPath = nullopt,
           .cpuUsageSeconds = 0.9, .cpuUserSeconds = nullopt, .cpuSystemSeconds = nullopt,
           .cpuQuotaMicroseconds = nullopt, .cpuPeriodMicroseconds = nullopt,
           .cpuPeriods = nullopt, .cpuThrottledPeriods = nullopt, .cpuThrottledSeconds = nullopt,
           .memoryUsageBytes = 52428800, .memoryWorkingSetBytes = 52428800.0 - 1048576,
           .memoryMaxBytes = 268435456, .memoryHighBytes = nullopt,
           .swapUsageBytes = 0, .swapMaxBytes = kInf,
           .oomKills = nullopt, .pidsCurrent = nullopt, .pidsMax = nullopt,
           .cpuPressureWaitingSeconds = nullopt, .cpuPressureStalledSeconds = nullopt,
           .memoryPressureWaitingSeconds = nullopt, .memoryPressureStalledSeconds = nullopt,
           .ioPressureWaitingSeconds = nullopt, .ioPressureStalledSeconds = nullopt}},
      // The group itself unlimited below two limited parents: the smallest
      // on the way to the root holds, for the swap limit too.
      {"cgroup-v2-parent-limit",
       sc::CgroupCounters{
           .version = 2, .path = "/kubepods/pod1/ctr",
           .cpuPath = "/kubepods/pod1/ctr", .cpuacctPath = "/kubepods/pod1/ctr",
           .memoryPath = "/kubepods/pod1/ctr", .pidsPath = "/kubepods/pod1/ctr",
           .cpuUsageSeconds = nullopt, .cpuUserSeconds = nullopt, .cpuSystemSeconds = nullopt,
           .cpuQuotaMicroseconds = nullopt, .cpuPeriodMicroseconds = nullopt,
           .cpuPeriods = nullopt, .cpuThrottledPeriods = nullopt, .cpuThrottledSeconds = nullopt,
           .memoryUsageBytes = 33554432, .memoryWorkingSetBytes = nullopt,
           .memoryMaxBytes = 1073741824, .memoryHighBytes = nullopt,
           .swapUsageBytes = 0, .swapMaxBytes = 0,
           .oomKills = nullopt, .pidsCurrent = nullopt, .pidsMax = nullopt,
           .cpuPressureWaitingSeconds = nullopt, .cpuPressureStalledSeconds = nullopt,
           .memoryPressureWaitingSeconds = nullopt, .memoryPressureStalledSeconds = nullopt,
           .ioPressureWaitingSeconds = nullopt, .ioPressureStalledSeconds = nullopt}},
      {"empty", nullopt},
  };
  for (const CgroupCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    test::ProcessOs os(test::fixture(c.fixture));
    // Finds out the version and the group's paths from the tree alone; the test passes no hint of
    // which version to expect.
    std::optional<sc::CgroupCounters> got = sc::read_cgroup(os);
    // Both sides must agree on whether there is a group before either is dereferenced.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    // Reached without a value only when none was expected, as for the empty tree, so there is
    // nothing left to compare.
    if (!got) continue;
    // Takes a field's descriptor and compares that member on both sides by its member pointer.
    // Equality is exact: infinity equals infinity, and nullopt equals nothing but nullopt, so an
    // absent figure cannot pass for 0.
    auto same = [&](const auto& f) {
      EXPECT_EQ((*got).*(f.member), (*c.expected).*(f.member)) << f.name;
    };
    // Unpacks the tuple of field descriptors and calls same on each, in order. A field added to
    // fields() is compared here without a change to this loop, but its expected value then has to
    // be set in the table above.
    std::apply([&](const auto&... f) { (same(f), ...); }, sc::CgroupCounters::fields());
  }
}

TEST(Counters, ErrnoNames) {
  EXPECT_EQ(sc::errno_name(ENOENT), "ENOENT");
  EXPECT_EQ(sc::errno_name(ENOTCONN), "ENOTCONN");
  // A number without a name keeps its digits in the text, so the failure can still be told from
  // others.
  EXPECT_EQ(sc::errno_name(4000), "errno 4000");
}

}  // namespace

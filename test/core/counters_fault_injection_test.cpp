// Every file read, directory listing and system call of one counters
// reading, failed in turn. The reading runs first on a seam that answers
// everything (a host fixture with a version-2 control group), which logs
// what it asked. Then each of those in turn fails, on a fresh seam: the
// reading must return with the figures of that source absent (or the
// neutral value named here) and everything else as in the clean run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "counters.h"
#include "fail_each.h"
#include "process_os.h"

namespace {

namespace sc = system_info_counters;

// ---- a record as text, from its field lists ------------------------------

template <class T>
void put(std::string& out, const T& value);

// Seventeen significant digits tell any two different finite doubles apart, so equal text means
// equal figures. The longest such text, as "-1.7976931348623157e+308", has 24 characters and fits
// the buffer.
inline void put_value(std::string& out, double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  out += text;
}
inline void put_value(std::string& out, bool v) { out += v ? "true" : "false"; }
// The quotes keep an empty string, written "", apart from an absent one, written "-".
inline void put_value(std::string& out, const std::string& v) { out += '"' + v + '"'; }
// Entries are written in their stored order, so one that is lost, added or moved changes the text.
inline void put_value(std::string& out, const sc::MemoryCounters& m) {
  for (const auto& [name, value] : m.entries) {
    out += name + "=";
    put_value(out, value);
    out += ' ';
  }
}

// Turns a value into text by its shape: a type with a field list as {name:value,}, an optional as
// its value or "-", a container as [item item ], anything else through put_value. The branches are
// chosen at compile time, so a leaf type without a put_value overload does not compile instead of
// being left out of the comparison.
template <class T>
void put(std::string& out, const T& value) {
  if constexpr (requires { T::fields(); }) {
    out += '{';
    // The comma fold visits the members from left to right in the order of fields(), so two
    // records of one type always line up. An absent load5 after a load1 of 0.5 reads
    // "load1:0.5,load5:-,".
    std::apply([&](const auto&... f) { ((out += std::string(f.name) + ':', put(out, value.*(f.member)), out += ','), ...); },
               T::fields());
    out += '}';
  } else if constexpr (fields::is_optional<T>::value) {
    if (value) {
      put(out, *value);
    } else {
      out += '-';
    }
  } else if constexpr (requires { value.begin(); typename T::allocator_type; } &&
                       !std::is_same_v<T, std::string>) {
    out += '[';
    // A std::string has begin() and an allocator too; without its exclusion above it would be
    // written character by character.
    for (const auto& item : value) {
      put(out, item);
      out += ' ';
    }
    out += ']';
  } else {
    put_value(out, value);
  }
}

// The durations differ from run to run: each is checked to be there, then
// left out of the text.
std::string text(const sc::Counters& c) {
  // The caller's record is const and stays whole; only this copy loses its durations.
  sc::Counters timeless = c;
  EXPECT_TRUE(timeless.durations.cpu && timeless.durations.process);
  timeless.durations = {};
  std::string out;
  put(out, timeless);
  return out;
}

// ---- the seam -------------------------------------------------------------

constexpr const char* kGroupDir = "sys/fs/cgroup/system.slice/app.service/";
// A control group is bound by the limits of its ancestors as well as its own, so a reading also
// asks for the limit files here and in the root group.
constexpr const char* kParentDir = "sys/fs/cgroup/system.slice/";

// Each of these is copied into the seam from a fixture, and each has its own branch in fallback().
// A file added here whose read is then logged needs a branch there too.
constexpr const char* kProcFamilyFiles[] = {
    "proc/vmstat", "proc/net/netstat", "proc/net/snmp", "proc/net/snmp6", "proc/net/sockstat",
    "proc/net/sockstat6", "proc/sys/fs/file-nr", "proc/sys/kernel/random/entropy_avail",
    "proc/sys/kernel/random/poolsize", "proc/sys/net/netfilter/nf_conntrack_count",
    "proc/sys/net/netfilter/nf_conntrack_max", "proc/net/stat/nf_conntrack", "proc/net/softnet_stat",
    "proc/net/udp", "proc/net/udp6", "proc/net/arp", "proc/pressure/cpu", "proc/pressure/memory",
    "proc/pressure/io",
};

// The files of the NFS, IPVS and Fibre Channel collectors.
constexpr const char* kFileServerFiles[] = {
    "proc/net/rpc/nfs", "proc/net/rpc/nfsd", "proc/net/ip_vs_stats", "proc/net/ip_vs",
};

// Drops the entries whose name begins with one of `prefixes`.
void erase_entries(sc::Entries& e, std::initializer_list<std::string_view> prefixes) {
  // The prefixes carry their underscore so that one family does not take another's entries: "Tcp_"
  // leaves "TcpExt_..." alone, and "Ip_" leaves "Ip6_..." and "IpExt_..." alone.
  std::erase_if(e.entries, [&](const auto& entry) {
    for (std::string_view prefix : prefixes) {
      if (std::string_view(entry.first).starts_with(prefix)) return true;
    }
    return false;
  });
}

// Builds the seam that answers everything, by laying texts from several fixtures over the
// counters-host directory, so that one reading meets a host, a control group and a file server at
// once. Each call makes a new one, so no failure set on one seam and no count of its calls reaches
// the next run.
std::unique_ptr<test::FakeOs> seam() {
  auto os = std::make_unique<test::ProcessOs>(test::fixture("counters-host"));
  // A local file system only: a network one is asked on another thread.
  os->files["proc/mounts"] = "/dev/sda1 / ext4 rw 0 0\n";
  os->files["proc/meminfo"] = "MemTotal: 100 kB\nHugePages_Total: 2\n";
  for (const char* name : {"proc/self/cgroup", "proc/self/mountinfo"}) {
    std::string text;
    // A LiveOs rooted at another fixture directory serves only to fetch the text; the reading
    // under test sees it through `files`.
    platform::LiveOs(test::fixture("cgroup-v2-limits")).read_file(name, text);
    os->files[name] = text;
  }
  for (const char* name : {"cpu.stat", "cpu.max", "memory.current", "memory.max", "memory.high",
                           "memory.swap.current", "memory.swap.max", "memory.events",
                           "memory.stat", "pids.current", "pids.max", "cpu.pressure",
                           "memory.pressure", "io.pressure"}) {
    std::string text;
    platform::LiveOs(test::fixture("cgroup-v2-limits")).read_file(std::string(kGroupDir) + name, text);
    os->files[std::string(kGroupDir) + name] = text;
  }
  // The files of the node exporter's /proc collectors.
  for (const char* name : kProcFamilyFiles) {
    std::string text;
    platform::LiveOs(test::fixture("proc-counter-families")).read_file(name, text);
    os->files[name] = text;
  }
  for (const char* name : kFileServerFiles) {
    std::string text;
    platform::LiveOs(test::fixture("file-server")).read_file(name, text);
    os->files[name] = text;
  }
  // The parent bounds the group's memory below its own limit; its swap
  // limit is none. The root group has no limit files.
  os->files[std::string(kParentDir) + "memory.max"] = "536870912\n";
  os->files[std::string(kParentDir) + "memory.swap.max"] = "max\n";
  // A fixed process number, not that of the test process, which differs from run to run.
  os->getpid_fn = [] { return pid_t{4242}; };
  os->uname_fn = [](struct utsname* u) {
    // Cleared first, so that the fields not set below are empty strings and not whatever the
    // caller's struct held.
    std::memset(u, 0, sizeof *u);
    std::strcpy(u->sysname, "Linux");
    std::strcpy(u->release, "6.1.0");
    return 0;
  };
  os->statvfs_fn = [](const char*, struct statvfs* fs) {
    *fs = {};
    // statvfs counts blocks in units of f_frsize, so this is a file system of 100 * 4096 = 409600
    // bytes, with 204800 free and 163840 of them available to unprivileged users.
    fs->f_frsize = 4096;
    fs->f_blocks = 100;
    fs->f_bfree = 50;
    fs->f_bavail = 40;
    fs->f_files = 30;
    fs->f_ffree = 20;
    return 0;
  };
  return os;
}

// What a failed event leaves of the clean record; false for an event no
// rule names.
bool fallback(const std::string& event, int nth, sc::Counters& c) {
  // The outer optional is the group, the inner one the control group found. Both must be set, as
  // must the other groups dereferenced here; the test checks the control group before any rule
  // runs. Each rule edits the record in place, from a clean reading to what the failed one must
  // give.
  sc::CgroupCounters& g = **c.cgroup;
  sc::ProcessCounters& p = *c.process;
  auto each_interface = [&](auto f) {
    for (sc::NetworkCounters& n : *c.network) f(n);
  };
  auto interface = [&](const char* name) -> sc::NetworkCounters& {
    for (sc::NetworkCounters& n : *c.network) {
      if (n.device == name) return n;
    }
    // A reference has to be returned and there is no neutral interface, so a name the record does
    // not hold ends the test here.
    throw std::runtime_error("no interface");
  };
  // A source that failed is named in the record, with the fake's errno.
  auto failed = [&](const char* group, const char* path) {
    // Appended after whatever the record already names. The failures are part of the compared
    // text, so their number and order count.
    c.failures.push_back(sc::Failure{.group = group, .code = "EIO", .path = path});
  };
  // Everything an interface gets from sysfs. Its traffic figures come from /proc/net/dev and stay.
  auto forget_state = [](sc::NetworkCounters& n) {
    n.up.reset();
    n.operState.reset();
    n.carrier.reset();
    n.mtu.reset();
    n.speedBytes.reset();
    n.speedMbps.reset();
    n.address.reset();
  };
  // The identity of a disk comes from the udev database, its figures from /proc/diskstats, so the
  // figures stay.
  auto forget_udev = [](sc::DiskCounters& d) { d.model = d.path = d.revision = d.serial = d.wwn = std::nullopt; };
  const std::string net = "read sys/class/net/";
  if (event == "read proc/stat") {
    // The load averages stay: they come from /proc/loadavg, which has its own rule.
    c.cpu->cpus.clear();
    c.cpu->contextSwitches = c.cpu->forks = c.cpu->interrupts = std::nullopt;
    c.cpu->procsRunning = c.cpu->procsBlocked = c.cpu->bootTime = std::nullopt;
    c.cpu->softirqs.entries.clear();
    // The process's start time counts from the boot time of a second
    // reading, which succeeds.
    failed("cpu", "/proc/stat");
  } else if (event == "read proc/loadavg") {
    c.cpu->load1 = c.cpu->load5 = c.cpu->load15 = std::nullopt;
    failed("cpu", "/proc/loadavg");
  } else if (event == "call sysconf") {
    // USER_HZ falls back to Linux's 100, which the fake gives too; without
    // the page size (the third call) the resident size is unknown, and
    // without the fourth (sockstat's) the sockets' memory in bytes.
    if (nth == 3) p.residentBytes.reset();
    // nth counts the calls of the same name from 1, and this rule depends on their order within a
    // reading: a new sysconf call before these shifts the numbers 3 and 4.
    if (nth == 4) {
      std::erase_if(c.sockstat->entries, [](const auto& e) { return e.first.ends_with("_mem_bytes"); });
      // A failed call is named by the call itself in place of a path.
      failed("sockstat", "sysconf");
    }
  } else if (event == "read proc/vmstat") {
    c.vmstat->entries.clear();
    failed("vmstat", "/proc/vmstat");
  } else if (event == "read proc/net/netstat") {
    // Three files feed the netstat group, so each of the three rules removes only the families its
    // own file holds and leaves the other two files' entries.
    erase_entries(*c.netstat, {"TcpExt_", "IpExt_"});
    failed("netstat", "/proc/net/netstat");
  } else if (event == "read proc/net/snmp") {
    erase_entries(*c.netstat, {"Ip_", "Icmp_", "IcmpMsg_", "Tcp_", "Udp_", "UdpLite_"});
    failed("netstat", "/proc/net/snmp");
  } else if (event == "read proc/net/snmp6") {
    erase_entries(*c.netstat, {"Ip6_", "Icmp6_", "Udp6_", "UdpLite6_"});
    failed("netstat", "/proc/net/snmp6");
  } else if (event == "read proc/net/sockstat") {
    erase_entries(*c.sockstat, {"sockets_", "TCP_", "UDP_", "UDPLITE_", "RAW_", "FRAG_"});
    failed("sockstat", "/proc/net/sockstat");
  } else if (event == "read proc/net/sockstat6") {
    erase_entries(*c.sockstat, {"TCP6_", "UDP6_", "UDPLITE6_", "RAW6_", "FRAG6_"});
    failed("sockstat", "/proc/net/sockstat6");
  } else if (event == "read proc/sys/fs/file-nr") {
    // Both figures stand in one file and go together, whereas the two entropy figures below come
    // from two files and are lost one at a time.
    c.filefd->allocated = c.filefd->maximum = std::nullopt;
    failed("filefd", "/proc/sys/fs/file-nr");
  } else if (event == "read proc/sys/kernel/random/entropy_avail") {
    c.entropy->availableBits.reset();
    failed("entropy", "/proc/sys/kernel/random/entropy_avail");
  } else if (event == "read proc/sys/kernel/random/poolsize") {
    c.entropy->poolSizeBits.reset();
    failed("entropy", "/proc/sys/kernel/random/poolsize");
  } else if (event == "read proc/sys/net/netfilter/nf_conntrack_count") {
    c.conntrack->entries.reset();
    failed("conntrack", "/proc/sys/net/netfilter/nf_conntrack_count");
  } else if (event == "read proc/sys/net/netfilter/nf_conntrack_max") {
    c.conntrack->entriesLimit.reset();
    failed("conntrack", "/proc/sys/net/netfilter/nf_conntrack_max");
  } else if (event == "read proc/net/stat/nf_conntrack") {
    sc::ConntrackCounters& t = *c.conntrack;
    // Only the statistics go; the number of entries and its limit come from the two files above.
    t.found = t.invalid = t.ignore = t.insert = t.insertFailed = t.drop = t.earlyDrop = t.searchRestart =
        std::nullopt;
    failed("conntrack", "/proc/net/stat/nf_conntrack");
  } else if (event == "read proc/net/softnet_stat") {
    c.softnet->clear();
    failed("softnet", "/proc/net/softnet_stat");
  } else if (event == "read proc/net/udp") {
    c.udp_queues->v4Tx = c.udp_queues->v4Rx = std::nullopt;
    failed("udp_queues", "/proc/net/udp");
  } else if (event == "read proc/net/udp6") {
    c.udp_queues->v6Tx = c.udp_queues->v6Rx = std::nullopt;
    failed("udp_queues", "/proc/net/udp6");
  } else if (event == "read proc/net/arp") {
    c.arp->clear();
    failed("arp", "/proc/net/arp");
  } else if (event == "read proc/pressure/cpu") {
    c.pressure->cpuWaitingSeconds = c.pressure->cpuStalledSeconds = std::nullopt;
    failed("pressure", "/proc/pressure/cpu");
  } else if (event == "read proc/pressure/memory") {
    c.pressure->memoryWaitingSeconds = c.pressure->memoryStalledSeconds = std::nullopt;
    failed("pressure", "/proc/pressure/memory");
  } else if (event == "read proc/pressure/io") {
    c.pressure->ioWaitingSeconds = c.pressure->ioStalledSeconds = std::nullopt;
    failed("pressure", "/proc/pressure/io");
  } else if (event == "read proc/net/rpc/nfs") {
    *c.nfs = sc::NfsCounters{};
    failed("nfs", "/proc/net/rpc/nfs");
  } else if (event == "read proc/net/rpc/nfsd") {
    *c.nfsd = sc::NfsdCounters{};
    failed("nfsd", "/proc/net/rpc/nfsd");
  } else if (event == "read proc/net/ip_vs_stats") {
    sc::IpvsCounters& v = *c.ipvs;
    // The totals and the list of backends come from separate files, so each survives the loss of
    // the other.
    v.connections = v.incomingPackets = v.outgoingPackets = v.incomingBytes = v.outgoingBytes = std::nullopt;
    failed("ipvs", "/proc/net/ip_vs_stats");
  } else if (event == "read proc/net/ip_vs") {
    c.ipvs->backends.clear();
    failed("ipvs", "/proc/net/ip_vs");
  } else if (event == std::string("read ") + kGroupDir + "cpu.pressure") {
    // A file of the control group that cannot be read leaves its figures absent but adds no
    // failure to the record, unlike the host's own /proc/pressure files above. The same holds for
    // the other files of the group's directory below.
    g.cpuPressureWaitingSeconds = g.cpuPressureStalledSeconds = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "memory.pressure") {
    g.memoryPressureWaitingSeconds = g.memoryPressureStalledSeconds = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "io.pressure") {
    g.ioPressureWaitingSeconds = g.ioPressureStalledSeconds = std::nullopt;
  } else if (event == "read proc/meminfo") {
    c.memory->entries.clear();
    failed("memory", "/proc/meminfo");
  } else if (event == "read proc/self/cgroup" || event == "read proc/self/mountinfo") {
    *c.cgroup = std::nullopt;
    // Without either file the group's directory cannot be found, so the whole group is absent, and
    // here the failure is named.
    failed("cgroup", event == "read proc/self/cgroup" ? "/proc/self/cgroup" : "/proc/self/mountinfo");
  } else if (event == std::string("read ") + kGroupDir + "cpu.stat") {
    g.cpuUsageSeconds = g.cpuUserSeconds = g.cpuSystemSeconds = std::nullopt;
    g.cpuPeriods = g.cpuThrottledPeriods = g.cpuThrottledSeconds = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "cpu.max") {
    g.cpuQuotaMicroseconds = g.cpuPeriodMicroseconds = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "memory.current") {
    // The working set is worked out from both memory.current and memory.stat, so it goes with
    // either. The usage goes only with this one.
    g.memoryUsageBytes = g.memoryWorkingSetBytes = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "memory.stat") {
    g.memoryWorkingSetBytes = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "memory.max") {
    // the parent's smaller limit still holds
  } else if (event == std::string("read ") + kParentDir + "memory.max") {
    // The limit in the record is the smallest along the path. The clean reading has the parent's
    // 536870912; with that unreadable, the group's own 1073741824 is left. The number must match
    // memory.max in the cgroup-v2-limits fixture.
    g.memoryMaxBytes = 1073741824;  // the group's own
  } else if (event == std::string("read ") + kParentDir + "memory.swap.max" ||
             event == "read sys/fs/cgroup/memory.max" ||
             event == "read sys/fs/cgroup/memory.swap.max") {
    // no limit there, or no file: the group's own limit holds
  } else if (event == std::string("read ") + kGroupDir + "memory.high") {
    g.memoryHighBytes = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "memory.swap.current") {
    g.swapUsageBytes = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "memory.swap.max") {
    // Infinity says that no limit applies, which the parent's "max" still tells; an absent value
    // would say that nothing is known.
    g.swapMaxBytes = std::numeric_limits<double>::infinity();  // the parent's none
  } else if (event == std::string("read ") + kGroupDir + "memory.events") {
    g.oomKills = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "pids.current") {
    g.pidsCurrent = std::nullopt;
  } else if (event == std::string("read ") + kGroupDir + "pids.max") {
    g.pidsMax = std::nullopt;
  } else if (event == "read proc/mounts") {
    c.filesystems->clear();
    failed("filesystems", "/proc/mounts");
  } else if (event == "call statvfs") {
    // The seam's mount table has a single line, so the entry is the first. It stays in the list
    // with its figures absent and carries the error itself; the record's failures do not name it.
    sc::FilesystemCounters& fs = c.filesystems->at(0);
    fs.sizeBytes = fs.freeBytes = fs.availableBytes = fs.files = fs.filesFree = std::nullopt;
    fs.error = "EIO";
  } else if (event == "read proc/diskstats") {
    c.disks->clear();
    failed("disks", "/proc/diskstats");
  } else if (event == "open run/udev/data") {
    // One directory serves every disk, so all of them lose their identity; the rule below takes it
    // from one disk only. Neither is named as a failure.
    for (sc::DiskCounters& d : *c.disks) forget_udev(d);
  } else if (event.starts_with("read run/udev/data/b")) {
    // "b<major>:<minor>"
    std::string id = event.substr(sizeof "read run/udev/data/b" - 1);
    double major = std::stod(id.substr(0, id.find(':')));
    double minor = std::stod(id.substr(id.find(':') + 1));
    for (sc::DiskCounters& d : *c.disks) {
      if (d.major == major && d.minor == minor) forget_udev(d);
    }
  } else if (event == "read proc/net/dev") {
    c.network->clear();
    failed("network", "/proc/net/dev");
  } else if (event == "open sys/class/net") {
    // The interfaces stay in the list, as /proc/net/dev names them; only their state is unknown.
    each_interface(forget_state);
    failed("network", "/sys/class/net");
  } else if (event == "open sys/class/net/lo") {
    // One interface's directory costs only that interface's state and is not named, whereas the
    // loss of the whole class directory is.
    forget_state(interface("lo"));
  } else if (event == "open sys/class/net/eth0") {
    forget_state(interface("eth0"));
  } else if (event == "read sys/class/net/bonding_masters") {
    // No bonding here (the other hardware groups are further down).
    failed("bonding", "/sys/class/net/bonding_masters");
  } else if (event.starts_with(net)) {
    // "read sys/class/net/eth0/mtu" leaves "eth0/mtu", cut at the first slash, so
    // "statistics/rx_nohandler" stays one attribute. The rule for bonding_masters has to come
    // before this one: that name has no slash, would be taken for a device, and interface() would
    // throw.
    std::string rest = event.substr(net.size());
    std::string device = rest.substr(0, rest.find('/'));
    std::string attribute = rest.substr(rest.find('/') + 1);
    sc::NetworkCounters& n = interface(device.c_str());
    if (attribute == "operstate") {
      // Whether the interface is up is read from operstate, so both go together.
      n.operState.reset();
      n.up.reset();
    } else if (attribute == "carrier") {
      n.carrier.reset();
    } else if (attribute == "mtu") {
      n.mtu.reset();
    } else if (attribute == "speed") {
      // Both figures are the same speed in two units, from one file.
      n.speedBytes.reset();
      n.speedMbps.reset();
    } else if (attribute == "address") {
      n.address.reset();
    } else if (attribute == "broadcast" || attribute == "duplex" || attribute == "ifalias" ||
               attribute == "addr_assign_type" || attribute == "carrier_changes" ||
               attribute == "carrier_up_count" || attribute == "carrier_down_count" ||
               attribute == "dev_id" || attribute == "dormant" || attribute == "flags" ||
               attribute == "ifindex" || attribute == "iflink" || attribute == "link_mode" ||
               attribute == "name_assign_type" || attribute == "netdev_group" || attribute == "type" ||
               attribute == "tx_queue_len" || attribute == "statistics/rx_nohandler") {
      // The fixture has none of these: absent either way.
    } else {
      // An attribute not listed has no rule, so a reader that starts to ask for a new one needs it
      // added above.
      return false;
    }
  } else if (event == "call uname") {
    // The neutral value of these two is an empty string, not an absent one.
    c.host->sysname = c.host->release = "";
    failed("host", "uname");
  } else if (event == "read proc/uptime") {
    c.host->uptimeSeconds.reset();
    failed("host", "/proc/uptime");
  } else if (event == "call clock_gettime" && nth == 1) {
    // This branch must stand before the general one for clock_gettime, which would otherwise take
    // the host's call too. The neutral time is 0.
    c.host->time = 0;
    failed("host", "clock_gettime");
  } else if (event == "call clock_gettime") {  // the time group's, after the host's
    c.time->seconds = 0;
    // The zone is asked for the instant just read; without an instant there is none to ask for.
    c.time->zone.reset();
    c.time->zoneOffsetSeconds.reset();
    failed("time", "clock_gettime");
  } else if (event == "call localtime_r") {
    // The instant was read before the zone was asked for, so the seconds stay.
    c.time->zone.reset();
    c.time->zoneOffsetSeconds.reset();
    failed("time", "localtime_r");
  } else if (event == "open sys/devices/system/clocksource") {
    // Only the failure is added; the time and the zone do not depend on this directory.
    failed("time", "/sys/devices/system/clocksource");
  } else if (event == "call adjtimex") {
    c.timex->reset();
    failed("timex", "adjtimex");
  } else if (event == "read etc/os-release" || event == "read sys/fs/selinux/enforce" ||
             event == "call netlink_dump") {
    // No os-release (the fallback answers ENOENT as this one did), no
    // SELinux, and sysfs answers for the routing socket: as clean.
  } else if (event == "read usr/lib/os-release") {
    // The failing read is the second one, of the fallback path, but the record names the first
    // path tried.
    failed("os", "/etc/os-release");
  } else if (event == "read proc/self/stat") {
    // Of the process's own sources only this one is named when it fails. The files below leave
    // their figures absent without a failure.
    p.cpuUserSeconds = p.cpuSystemSeconds = p.residentBytes = p.virtualBytes = p.threads = std::nullopt;
    p.startTime.reset();
    p.minorFaults = p.majorFaults = std::nullopt;
    failed("process", "/proc/self/stat");
  } else if (event == "read proc/self/status") {
    p.dataBytes = p.voluntaryContextSwitches = p.involuntaryContextSwitches = std::nullopt;
  } else if (event == "open proc/self/fd" || event == "list proc/self/fd") {
    // Opening the directory and listing it are two events, and the count of descriptors needs
    // both.
    p.openFds.reset();
  } else if (event == "read proc/self/limits") {
    p.maxFds.reset();
  } else if (event == "read proc/self/io") {
    p.readBytes = p.writtenBytes = std::nullopt;
  } else if (event == "read proc/mdstat") {
    // The seam has none of these hardware sources: absent, they are no
    // failure; failing otherwise, they are their group's.
    failed("mdadm", "/proc/mdstat");
  } else if (event == "open sys/devices/system/edac/mc") {
    failed("edac", "/sys/devices/system/edac/mc");
  } else if (event == "open sys/class/nvme") {
    failed("nvme", "/sys/class/nvme");
  } else if (event == "open sys/class/fc_host") {
    failed("fibrechannel", "/sys/class/fc_host");
  } else if (event == "open sys/class/infiniband") {
    failed("infiniband", "/sys/class/infiniband");
  } else if (event == "open sys/class/hwmon") {
    // The host has none of these sources (ENOENT, nothing to report); any
    // other failure is one.
    failed("hwmon", "/sys/class/hwmon");
  } else if (event == "open sys/class/thermal") {
    failed("thermal_zone", "/sys/class/thermal");
  } else if (event == "open sys/devices/system/cpu") {
    failed("cpufreq", "/sys/devices/system/cpu");
  } else if (event == "open sys/class/power_supply") {
    failed("powersupplyclass", "/sys/class/power_supply");
  } else if (event == "read proc/schedstat") {
    failed("schedstat", "/proc/schedstat");
  } else if (event == "open sys/class/dmi/id") {
    failed("dmi", "/sys/class/dmi/id");
  } else if (event == "open sys/class/scsi_tape") {
    failed("tapestats", "/sys/class/scsi_tape");
  } else if (event == "open sys/class/powercap") {
    failed("rapl", "/sys/class/powercap");
  } else if (event == "open sys/fs/xfs") {
    failed("xfs", "/sys/fs/xfs");
  } else if (event == "open sys/fs/btrfs") {
    failed("btrfs", "/sys/fs/btrfs");
  } else if (event == "open sys/fs/bcache") {
    failed("bcache", "/sys/fs/bcache");
  } else if (event.starts_with("read proc/spl/kstat/zfs/")) {
    // The event begins with "read ", five characters; the rest with a slash in front is the path
    // the record names, so "read proc/spl/kstat/zfs/arcstats" gives
    // "/proc/spl/kstat/zfs/arcstats".
    failed("zfs", ("/" + event.substr(5)).c_str());
  } else {
    return false;
  }
  return true;
}

TEST(CountersFaultInjection, EveryReadAndCallFailsAloneAndTakesOnlyItsFigures) {
  const sc::Groups groups = sc::Groups::defaults();
  // This reading serves only the checks of its shape below; it is not handed to fail_each, which
  // gets the means to make its own.
  const sc::Counters clean = sc::read_counters(*seam(), groups, {});
  // The rules dereference the control group, look up "lo" and "eth0" and take the first file
  // system without checking, so a seam that lacks one must stop the test here.
  ASSERT_TRUE(clean.cgroup && *clean.cgroup);
  ASSERT_EQ(clean.network->size(), 2u);
  ASSERT_EQ(clean.filesystems->size(), 1u);
  // seam makes a fresh source for each run, the second function does the reading, fallback turns a
  // clean record into the one expected after a failure, and text makes the two comparable.
  int points = test::fail_each<sc::Counters>(
      seam, [&](const platform::Os& os) { return sc::read_counters(os, groups, {}); }, fallback,
      [](const sc::Counters& c) { return text(c); });
  // Guards against a hollow pass: if the seam logged few events or none, nothing would have failed
  // in turn and no comparison could go wrong.
  EXPECT_GT(points, 40);
  std::printf("counters %d failure points\n", points);
}

}  // namespace

// Every file read and system call of every facet, failed in turn.
//
// Each facet runs first on a seam that answers everything it asks (a
// fixture tree, texts and canned calls), which logs the reads and calls it
// made. Then each of those in turn is made to fail, on a fresh seam: the
// facet must still return, with the fallback it defines for that source in
// place of what the source gave, and everything else as in the clean run.
// Every event of the clean run must have its fallback named here.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fail_each.h"
#include "ifaddrs_list.h"
#include "platform/net_address.h"
#include "platform/text.h"
#include "process_os.h"
#include "scoped_env.h"
#include "system_info_core/system_info_core.h"
#include "timed_os.h"

namespace {

namespace core = system_info_core;

// ---- records as text, for comparing and printing -------------------------

// The records, declared before the lists and optionals that hold them.
void put(std::string& out, const core::gpu::GpuInfo& g);
void put(std::string& out, const core::disk::DiskDetail& d);
void put(std::string& out, const core::network::NetworkInfo& n);
void put(std::string& out, const core::process::ProcessInfo& p);
template <class T>
void put(std::string& out, const std::vector<T>& list);

void put(std::string& out, const std::string& v) { out += '"' + v + '"'; }
void put(std::string& out, double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  out += text;
}
void put(std::string& out, std::uint64_t v) { out += std::to_string(v); }
void put(std::string& out, std::uint32_t v) { out += std::to_string(v); }
void put(std::string& out, std::uint8_t v) { out += std::to_string(v); }
void put(std::string& out, float v) { put(out, static_cast<double>(v)); }
void put(std::string& out, const platform::DateTime& t) { out += std::to_string(platform::unix_millis(t)); }
void put(std::string& out, const platform::AddressEntry& e) {
  out += platform::ip_text(e.address) + "/" + std::to_string(e.prefix_length);
}
void put(std::string& out, const platform::MacAddress& mac) { out += platform::mac_text(mac); }
template <class T>
void put(std::string& out, const std::optional<T>& v) {
  if (v) {
    put(out, *v);
  } else {
    out += "-";
  }
}
template <class T>
void put(std::string& out, const std::vector<T>& list) {
  out += '[';
  for (const T& item : list) {
    put(out, item);
    out += ' ';
  }
  out += ']';
}
template <class... T>
std::string row(const T&... fields) {
  std::string out = "{";
  ((put(out, fields), out += ','), ...);
  return out + "}";
}

void put(std::string& out, const core::cpu::CpuInfo& c) {
  out += row(c.modelName, c.physicalCores, c.logicalCores, c.frequency, c.usage);
}
void put(std::string& out, const core::gpu::GpuInfo& g) {
  out += row(g.model, g.memoryTotal, g.memoryUsed, g.memoryFree, g.usage);
}
void put(std::string& out, const core::host::HostInfo& h) {
  out += row(h.hostName, h.osName, h.osVersion, h.osType, h.arch, h.bootTime, h.uptime);
}
void put(std::string& out, const core::memory::MemoryInfo& m) {
  out += row(m.total, m.usage, m.used, m.free, m.swapTotal, m.swapUsed, m.swapFree, m.swapUsage);
}
void put(std::string& out, const core::disk::DiskDetail& d) {
  out += row(d.name, d.mount, d.totalSpace, d.usedSpace, d.freeSpace, d.usage);
}
void put(std::string& out, const core::disk::DiskInfo& d) {
  out += row(d.totalSpace, d.totalUsedSpace, d.totalFreeSpace, d.totalUsage, d.readSpeed,
             d.writeSpeed, d.disks);
}
void put(std::string& out, const core::network::NetworkInfo& n) {
  out += row(n.name, n.ipInfo, n.upload, n.download, n.totalUpload, n.totalDownload, n.macAddr);
}
void put(std::string& out, const core::process::ProcessInfo& p) {
  out += row(p.pid, p.name, p.startTime, p.runTime, p.cpuUsage, p.memoryUsage, p.usedMemory,
             p.subList);
}

template <class Record>
std::string text(const Record& record) {
  std::string out;
  put(out, record);
  return out;
}

// ---- the driver -----------------------------------------------------------

// Each facet failed event by event (fail_each.h), its records compared as
// text() writes them.
template <class Record>
int fail_each(const std::function<std::unique_ptr<test::FakeOs>()>& seam,
              const std::function<Record(const platform::Os&)>& facet,
              const test::Fallback<Record>& fallback) {
  return test::fail_each<Record>(seam, facet, fallback, [](const Record& r) { return text(r); });
}

std::map<std::string, int>& points() {
  static std::map<std::string, int> counts;
  return counts;
}

class FaultInjection : public testing::Test {
 protected:
  static void TearDownTestSuite() {
    for (const auto& [facet, n] : points()) std::printf("%-28s %3d failure points\n", facet.c_str(), n);
  }
};

// A text of a fixture tree, for a seam on another tree.
std::string fixture_text(const char* tree, const char* path) {
  std::string text;
  platform::LiveOs(test::fixture(tree)).read_file(path, text);
  return text;
}


// ---- the facets -----------------------------------------------------------

TEST_F(FaultInjection, Memory) {
  using core::memory::MemoryInfo;
  points()["memory"] = fail_each<MemoryInfo>(
      [] { return std::make_unique<test::FakeOs>(test::fixture("meminfo-old-kernel")); },
      [](const platform::Os& os) { return MemoryInfo::default_(os); },
      [](const std::string& event, int, MemoryInfo& m) {
        if (event != "read proc/meminfo") return false;
        m = MemoryInfo{};  // all zeros, no swap
        return true;
      });
}

TEST_F(FaultInjection, Cpu) {
  using core::cpu::CpuInfo;
  auto seam = [] {
    auto os = std::make_unique<test::TimedOs>(test::fixture("x86-desktop"));
    os->set_affinity(8);
    os->sysconf_fn = [](int name) { return name == _SC_NPROCESSORS_ONLN ? 6L : -1L; };
    // Half the time busy between the two samples.
    std::string stat = fixture_text("x86-desktop", "proc/stat");
    std::string processors = stat.substr(stat.find('\n'));
    os->sequences["proc/stat"] = {"cpu  100 0 100 800 0 0 0 0 0 0" + processors,
                                  "cpu  200 0 200 1000 0 0 0 0 0 0" + processors};
    // A version-2 control group whose quota is 1.5 processors, below a
    // parent whose quota is 3.
    for (const char* path : {"proc/self/cgroup", "proc/self/mountinfo",
                             "sys/fs/cgroup/system.slice/app.service/cpu.max"}) {
      os->files[path] = fixture_text("cgroup-v2-quota", path);
    }
    os->files["sys/fs/cgroup/system.slice/cpu.max"] = "300000 100000\n";
    return std::unique_ptr<test::FakeOs>(std::move(os));
  };
  points()["cpu"] = fail_each<CpuInfo>(
      seam, [](const platform::Os& os) { return CpuInfo::default_(os); },
      [](const std::string& event, int nth, CpuInfo& c) {
        if (event == "read proc/cpuinfo") {
          // No brand; the clock from cpufreq still; as many physical cores as logical.
          c.modelName = "";
          c.physicalCores = c.logicalCores;
        } else if (event == "read proc/stat" && nth == 1) {
          c.frequency = 0;  // no processor listed to read the clock of
          c.usage = 0;
        } else if (event == "read proc/stat" && nth == 2) {
          c.usage = 0;
        } else if (event == "read sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq") {
          c.frequency = 3.192f;  // the cpuinfo line: 3192 MHz
        } else if (event == "read proc/self/cgroup" || event == "read proc/self/mountinfo") {
          c.logicalCores = 8;  // no quota: the affinity mask
        } else if (event == "read sys/fs/cgroup/system.slice/app.service/cpu.max") {
          c.logicalCores = 3;  // the parent's quota still counts
        } else if (event == "read sys/fs/cgroup/system.slice/cpu.max" ||
                   event == "read sys/fs/cgroup/cpu.max") {
          // The group's own quota is the smaller; the root has none.
        } else if (event == "call sched_getaffinity") {
          // The online processors, still above the quota.
        } else if (event != "call nanosleep") {
          return false;  // a cut sleep still gives both samples
        }
        return true;
      });
}

TEST_F(FaultInjection, Host) {
  using core::host::HostInfo;
  auto seam = [] {
    auto os = std::make_unique<test::FakeOs>(test::fixture("ubuntu-22.04"));
    os->files["etc/lsb-release"] = "DISTRIB_ID=Ubuntu (lsb)\nDISTRIB_RELEASE=22.04 (lsb)\n";
    os->sysconf_fn = [](int) { return 64L; };
    os->gethostname_fn = [](char* name, std::size_t len) {
      std::snprintf(name, len, "build-box");
      return 0;
    };
    os->uname_fn = [](struct utsname* u) {
      std::strcpy(u->machine, "aarch64");
      return 0;
    };
    os->sysinfo_fn = [](struct sysinfo* info) {
      *info = {};
      info->uptime = 4242;
      return 0;
    };
    os->clock_gettime_fn = [](clockid_t clock, struct timespec* ts) {
      *ts = {clock == CLOCK_REALTIME ? 1'700'100'000 : 200'000, 0};
      return 0;
    };
    return os;
  };
  points()["host"] = fail_each<HostInfo>(
      seam, [](const platform::Os& os) { return HostInfo::default_(os); },
      [](const std::string& event, int, HostInfo& h) {
        if (event == "call gethostname") {
          h.hostName = "Unknown";
        } else if (event == "read etc/os-release") {
          h.osName = "Ubuntu (lsb)";
          h.osVersion = "22.04 (lsb)";
        } else if (event == "call uname") {
          h.arch = "x86_64";
        } else if (event == "read proc/stat") {
          h.bootTime = *platform::from_unix_seconds(1'700'100'000 - 200'000);  // the clocks
        } else if (event == "read proc/uptime") {
          h.uptime = 4242;  // sysinfo
        } else if (event != "call sysconf") {
          return false;  // without the limit, the usual 64 bytes still fit the name
        }
        return true;
      });
}

TEST_F(FaultInjection, Disk) {
  using core::disk::DiskInfo;
  auto seam = [] {
    auto os = std::make_unique<test::FakeOs>(test::fixture("thread-moved-bytes"));
    // Process 50 reads 10 KiB and writes 20 KiB between the two samples.
    os->sequences["proc/50/io"] = {"read_bytes: 1024\nwrite_bytes: 2048\n",
                                   "read_bytes: 11264\nwrite_bytes: 22528\n"};
    // The root file system is bind-mounted on /etc/hosts as well.
    os->files["proc/mounts"] =
        "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /data xfs rw 0 0\n/dev/sda1 /etc/hosts ext4 rw 0 0\n";
    os->statvfs_fn = [](const char* path, struct statvfs* fs) {
      *fs = {};
      fs->f_frsize = 4096;
      fs->f_blocks = std::string_view(path) == "/data" ? 1u << 24 : 1u << 25;  // 64 and 128 GiB
      fs->f_bavail = 1u << 23;                                             // 32 GiB
      fs->f_fsid = std::string_view(path) == "/data" ? 2 : 1;
      return 0;
    };
    return os;
  };
  auto facet = [](const platform::Os& os) { return DiskInfo::default_(os); };
  // The disks of the mount table with the space statvfs gives: the bind
  // mount counts only when the root's statvfs fails.
  const std::vector<core::disk::Disk> disks = {
      {"/dev/sda1", "/", std::uint64_t{128} << 30, std::uint64_t{32} << 30, 1},
      {"/dev/sdb1", "/data", std::uint64_t{64} << 30, std::uint64_t{32} << 30, 2},
      {"/dev/sda1", "/etc/hosts", std::uint64_t{128} << 30, std::uint64_t{32} << 30, 1}};
  auto with = [](DiskInfo& d, std::optional<float> read, std::optional<float> written,
                 const std::vector<core::disk::Disk>& found) {
    d = DiskInfo::from_parts(found, {read.value_or(d.readSpeed), written.value_or(d.writeSpeed)});
  };
  points()["disk"] = fail_each<DiskInfo>(seam, facet, [&](const std::string& event, int nth, DiskInfo& d) {
    if (event == "open proc") {
      with(d, 0, 0, disks);  // neither sample
    } else if (event == "list proc" && nth == 1) {
      // Process 50 counted from 0, as one that started in between; its one
      // read gets the first text of the sequence.
      with(d, 1, 2, disks);
    } else if (event == "read proc/50/io" && nth == 1) {
      with(d, 11, 22, disks);  // counted from 0
    } else if ((event == "list proc" || event == "read proc/50/io") && nth == 2) {
      with(d, 0, 0, disks);  // gone by the second sample: it adds nothing
    } else if (event == "read proc/60/io") {
      // Unreadable in the clean run too.
    } else if (event == "read proc/mounts") {
      with(d, std::nullopt, std::nullopt, {});  // no disks
    } else if (event == "call statvfs") {
      std::vector<core::disk::Disk> found = disks;
      core::disk::Disk& failed = found[static_cast<std::size_t>(nth - 1)];
      failed.total = failed.available = 0;
      failed.fs_id.reset();
      with(d, std::nullopt, std::nullopt, found);  // that disk without space
    } else {
      return false;
    }
    return true;
  });
}

// Both interfaces of the fixture tree with addresses; eth0 receives 10 KiB
// and sends 20 KiB during the pause, on counters of 100 and 50 MiB.
class NetworkOs : public test::TimedOs {
 public:
  NetworkOs() : TimedOs(test::fixture("network-ethernet-and-loopback")) {
    sequences[kRx] = {"104857600\n", "104867840\n"};
    sequences[kTx] = {"52428800\n", "52449280\n"};
    test::IfaddrsList list;
    list.ip("eth0", "192.168.1.20", "255.255.255.0")
        .packet("eth0", {0x0a, 0, 0x27, 0, 0, 1}, 2)
        .ip("lo", "127.0.0.1", "255.0.0.0")
        .packet("lo", {}, 1);
    answers.lists = {list};
    answers.install(*this);
  }
  static constexpr const char* kRx = "sys/class/net/eth0/statistics/rx_bytes";
  static constexpr const char* kTx = "sys/class/net/eth0/statistics/tx_bytes";
  test::IfaddrsAnswers answers;
};

// The fallbacks of a reading of both interfaces, on the records in table
// order (lo, index 1, then eth0): a counter unreadable in the first reading
// is 0 there, so the rate is all of the second; in the second, 0, so the
// rate is 0 and so is the total.
bool network_fallback(const std::string& event, int nth, std::vector<core::network::NetworkInfo>& list) {
  core::network::NetworkInfo& lo = list.at(0);
  core::network::NetworkInfo& eth0 = list.at(1);
  if (event == "open sys/class/net" || event == "list sys/class/net") {
    // Either reading without the listing: no two readings of a counter,
    // and the one there is gets the first texts of the sequences.
    eth0.upload = eth0.download = 0;
    eth0.totalDownload = 100.0;
    eth0.totalUpload = 50.0;
  } else if (event == std::string("read ") + NetworkOs::kRx) {
    eth0.download = nth == 1 ? 1024100.0 : 0.0;  // 102,410 KiB over 0.1 s
    if (nth == 2) eth0.totalDownload = 0;
  } else if (event == std::string("read ") + NetworkOs::kTx) {
    eth0.upload = nth == 1 ? 512200.0 : 0.0;  // 51,220 KiB over 0.1 s
    if (nth == 2) eth0.totalUpload = 0;
  } else if (event == "read sys/class/net/lo/statistics/rx_bytes" ||
             event == "read sys/class/net/lo/statistics/tx_bytes") {
    // 3,267 bytes, which is 0.00 MiB in total.
    (event.ends_with("rx_bytes") ? lo.download : lo.upload) = nth == 1 ? 31.9 : 0.0;
  } else if (event != "call getifaddrs" && event != "call nanosleep") {
    // A failed enumeration keeps the addresses of the other; a cut pause
    // still divides by the pause meant.
    return false;
  }
  return true;
}

TEST_F(FaultInjection, NetworkInterfaces) {
  using core::network::NetworkInfo;
  points()["network (all)"] = fail_each<std::vector<NetworkInfo>>(
      [] { return std::make_unique<NetworkOs>(); },
      [](const platform::Os& os) { return NetworkInfo::all(os); }, network_fallback);
}

TEST_F(FaultInjection, CurrentNetwork) {
  using core::network::NetworkInfo;
  // eth0 is the one interface in use, whatever failed.
  std::vector<NetworkInfo> all = NetworkInfo::all(NetworkOs());
  ASSERT_EQ(all.size(), 2u);
  points()["network (current)"] = fail_each<NetworkInfo>(
      [] { return std::make_unique<NetworkOs>(); },
      [](const platform::Os& os) { return NetworkInfo::default_(os); },
      [&](const std::string& event, int nth, NetworkInfo& current) {
        std::vector<NetworkInfo> expected = all;
        if (!network_fallback(event, nth, expected)) return false;
        current = expected[1];
        return true;
      });
}

// ---- processes --------------------------------------------------------------

using core::process::ProcessInfo;

// Applies `change` to every record of the tree, parents before children.
void each(ProcessInfo& p, const std::function<void(ProcessInfo&)>& change) {
  change(p);
  if (p.subList) {
    for (ProcessInfo& sub : *p.subList) each(sub, change);
  }
}

// The tree without the entries of `pids` (and what lies under them).
void remove(ProcessInfo& p, const std::set<std::uint32_t>& pids) {
  if (!p.subList) return;
  std::erase_if(*p.subList, [&](const ProcessInfo& sub) { return pids.count(sub.pid) != 0; });
  for (ProcessInfo& sub : *p.subList) remove(sub, pids);
  if (p.subList->empty()) p.subList.reset();
}

TEST_F(FaultInjection, Process) {
  constexpr std::uint64_t kBoot = 1'700'000'000;  // btime of the tree
  constexpr std::uint64_t kWall = 1'700'010'000;  // the wall clock of the seam
  auto seam = [] { return std::make_unique<test::ProcessOs>(test::fixture("processes-and-threads")); };
  // The threads of the tree other than the processes' main threads.
  const std::map<std::uint32_t, std::set<std::uint32_t>> threads = {{200, {201, 202, 203}}};
  auto fallback = [&](const std::string& event, int nth, ProcessInfo& tree) {
    auto path = [&](std::string_view kind, std::string_view prefix, std::string_view suffix,
                    std::uint32_t& id) {
      std::string_view e = event;
      if (!e.starts_with(kind) || !e.substr(kind.size()).starts_with(prefix) || !e.ends_with(suffix)) {
        return false;
      }
      std::string_view digits = e.substr(kind.size() + prefix.size());
      digits.remove_suffix(suffix.size());
      if (std::optional<std::uint64_t> n = platform::parse_u64(digits)) {
        id = static_cast<std::uint32_t>(*n);
        return true;
      }
      return false;
    };
    std::uint32_t pid = 0, tid = 0;
    if (event == "open proc" || event == "list proc" || event == "read proc/1/stat") {
      tree = ProcessInfo::placeholder(1);  // no table, or no process 1 in it
    } else if (event == "read proc/stat") {
      // No btime: the clocks, of which the boot clock fails, so boot is 0.
      each(tree, [&](ProcessInfo& p) {
        p.startTime -= kBoot;
        p.runTime = kWall - p.startTime;
      });
    } else if (event == "call sysconf" && nth == 2) {
      // No page size: no resident memory.
      each(tree, [](ProcessInfo& p) {
        p.memoryUsage = 0.0f;
        p.usedMemory = 0;
      });
    } else if (event == "call sysconf" && nth == 1) {
      // No tick rate: the 100 Linux fixes.
    } else if (event == "read proc/meminfo") {
      each(tree, [](ProcessInfo& p) { p.memoryUsage.reset(); });
    } else if (event == "call clock_gettime") {
      // The wall clock of the nth record built: no run time.
      int at = 0;
      each(tree, [&](ProcessInfo& p) {
        if (++at == nth) p.runTime = 0;
      });
    } else if (path("read ", "proc/", "/stat", pid)) {
      remove(tree, {pid});  // the process ended while the table was read
    } else if (path("open ", "proc/", "/task", pid) || path("list ", "proc/", "/task", pid)) {
      if (threads.count(pid)) remove(tree, threads.at(pid));  // no thread of it
    } else if (std::size_t task = event.find("/task/"); task != std::string::npos &&
               path("read ", event.substr(5, task + 6 - 5), "/stat", tid)) {
      remove(tree, {tid});  // the thread ended: "read proc/<pid>/task/<tid>/stat"
    } else {
      return false;
    }
    return true;
  };
  points()["process (tree of 1)"] = fail_each<ProcessInfo>(
      seam, [](const platform::Os& os) { return ProcessInfo::new_(os, 1); }, fallback);
}

// ---- graphics ---------------------------------------------------------------

// A seam with the fake NVIDIA library (one device) and a PCI listing.
class GpuOs : public test::FakeOs {
 public:
  explicit GpuOs(bool with_nvml) {
    env_.set("FAKE_NVML_SCENARIO", std::nullopt);
    env_.set("FAKE_NVML_LOG", std::nullopt);
    dlopen_fn = [with_nvml](const char*, int mode) {
      return with_nvml ? ::dlopen(FAKE_NVML_PATH, mode) : nullptr;
    };
    dlsym_fn = [](void* handle, const char* symbol) { return ::dlsym(handle, symbol); };
    dlclose_fn = [](void* handle) { return ::dlclose(handle); };
    run_program_fn = [](std::string_view, std::span<const std::string_view>) {
      return std::optional<platform::ProgramRun>(
          {0, "00:02.0 VGA compatible controller: Example Graphics Adapter\n\tMemory: 256M\n"});
    };
  }

 private:
  test::ScopedEnv env_;
};

TEST_F(FaultInjection, Gpu) {
  using core::gpu::GpuInfo;
  auto facet = [](const platform::Os& os) { return GpuInfo::new_(os); };
  const GpuInfo listed = GpuInfo::from_listing({"Example Graphics Adapter", 256.0f});
  points()["gpu (NVML)"] = fail_each<std::optional<GpuInfo>>(
      [] { return std::make_unique<GpuOs>(true); }, facet,
      [&](const std::string& event, int nth, std::optional<GpuInfo>& g) {
        // Without the library, or one of the entries it must have, the
        // PCI listing; without the utilization entry, no usage.
        if (event == "call dlopen" || (event == "call dlsym" && nth <= 5)) {
          g = listed;
        } else if (event == "call dlsym" && nth == 6) {
          g->usage.reset();
        } else if (event != "call dlclose") {
          return false;
        }
        return true;
      });
  points()["gpu (PCI listing)"] = fail_each<std::optional<GpuInfo>>(
      [] { return std::make_unique<GpuOs>(false); }, facet,
      [&](const std::string& event, int, std::optional<GpuInfo>& g) {
        if (event == "call run_program") {
          g.reset();  // no adapter at all
        } else if (event != "call dlopen") {
          return false;  // fails in the clean run too
        }
        return true;
      });
}

}  // namespace

// The groups of the counters, one row each: what a caller selects, what
// fails or succeeds as one, and what an exporter writes as one block.
//
//   X(name, Part, job, by_default)
//
// - `name`: the group's name everywhere: readCounters(['name']), the record's
//   property, its key in `durations`, the `group` of its failures.
// - `Part`: its part of the record, any type the tape carries (tape.h).
// - `job`: where it is read in a concurrent gathering (Job below).
// - `by_default`: read when the caller names no groups (on), or only when
//   asked for (off).
//
// Its reader is `Part read_<name>(Reading&)`, declared with the part in the
// group's header, included here. A reader that returns an object with a
// `finish()` instead (questions asked on helper threads, answered later) is
// started before the other groups of its job and finished after them.
// The record lists the groups in the order of the rows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "arp.h"
#include "bcache.h"
#include "bonding.h"
#include "btrfs.h"
#include "clocks.h"
#include "conntrack.h"
#include "cpufreq.h"
#include "dmi.h"
#include "edac.h"
#include "entropy.h"
#include "fibrechannel.h"
#include "filefd.h"
#include "hwmon.h"
#include "infiniband.h"
#include "ipvs.h"
#include "mdadm.h"
#include "netstat.h"
#include "nfs.h"
#include "nfsd.h"
#include "nvme.h"
#include "os.h"
#include "powersupplyclass.h"
#include "pressure.h"
#include "rapl.h"
#include "readers.h"
#include "record.h"
#include "schedstat.h"
#include "selinux.h"
#include "sockstat.h"
#include "softnet.h"
#include "tapestats.h"
#include "textfile.h"
#include "thermal_zone.h"
#include "timex.h"
#include "udp_queues.h"
#include "vmstat.h"
#include "xfs.h"
#include "zfs.h"

namespace system_info_counters {

// Where a group is read when the gathering is concurrent: on the calling
// thread (with /proc/stat and the process, whose start time needs its boot
// time), or on one of the reader threads, a job each. `tables` holds the
// /proc files the kernel writes by adding up every processor's counters
// (netstat, vmstat, conntrack, the UDP sockets), each costlier than most
// groups.
enum class Job : std::uint8_t { caller, cgroup, storage, network, tables };
inline constexpr std::size_t kJobs = 5;

#define SYSTEM_INFO_COUNTER_GROUPS(X)                           \
  X(cpu, CpuCounters, Job::caller, on)                                      \
  X(memory, MemoryCounters, Job::storage, on)                               \
  X(cgroup, std::optional<CgroupCounters>, Job::cgroup, on)                 \
  X(filesystems, std::vector<FilesystemCounters>, Job::storage, on)         \
  X(disks, std::vector<DiskCounters>, Job::storage, on)                     \
  X(network, std::vector<NetworkCounters>, Job::network, on)                \
  X(host, HostCounters, Job::network, on)                                   \
  X(process, ProcessCounters, Job::caller, on)                              \
  X(processes, std::vector<ProcessEntry>, Job::caller, off)                 \
  X(edac, std::vector<EdacCounters>, Job::storage, on)                      \
  X(mdadm, std::vector<MdCounters>, Job::caller, on)                        \
  X(nvme, std::vector<NvmeCounters>, Job::storage, on)                      \
  X(infiniband, std::vector<InfinibandCounters>, Job::storage, on)          \
  X(bonding, std::vector<BondingCounters>, Job::network, on)                \
  X(textfile, TextfileCounters, Job::caller, on)                            \
  X(time, TimeCounters, Job::network, on)                                   \
  X(timex, std::optional<TimexCounters>, Job::caller, on)                   \
  X(os, std::optional<OsCounters>, Job::caller, on)                         \
  X(selinux, SelinuxCounters, Job::caller, on)                              \
  X(hwmon, std::vector<HwmonChipCounters>, Job::storage, on)                \
  X(thermal_zone, ThermalCounters, Job::storage, on)                        \
  X(cpufreq, std::vector<CpufreqCounters>, Job::storage, on)                \
  X(powersupplyclass, std::vector<PowerSupplyCounters>, Job::storage, on)   \
  X(schedstat, std::vector<SchedstatCounters>, Job::caller, on)             \
  X(vmstat, VmstatCounters, Job::tables, on)                                \
  X(netstat, NetstatCounters, Job::tables, on)                              \
  X(sockstat, SockstatCounters, Job::network, on)                           \
  X(filefd, FilefdCounters, Job::caller, on)                                \
  X(entropy, EntropyCounters, Job::caller, on)                              \
  X(conntrack, ConntrackCounters, Job::tables, on)                          \
  X(softnet, std::vector<SoftnetCounters>, Job::network, on)                \
  X(udp_queues, UdpQueuesCounters, Job::tables, on)                        \
  X(arp, std::vector<ArpCounters>, Job::network, on)                        \
  X(pressure, PressureCounters, Job::caller, on)                            \
  X(dmi, std::optional<DmiCounters>, Job::storage, on)                      \
  X(tapestats, std::vector<TapeCounters>, Job::storage, on)                 \
  X(rapl, std::vector<RaplCounters>, Job::storage, on)                      \
  X(xfs, std::vector<XfsCounters>, Job::storage, on)                        \
  X(btrfs, std::vector<BtrfsCounters>, Job::storage, on)                    \
  X(bcache, std::vector<BcacheCounters>, Job::storage, on)                  \
  X(zfs, std::vector<ZfsKstatCounters>, Job::caller, on)                    \
  X(nfs, NfsCounters, Job::caller, on)                                      \
  X(nfsd, NfsdCounters, Job::caller, on)                                    \
  X(ipvs, IpvsCounters, Job::caller, on)                                    \
  X(fibrechannel, std::vector<FibrechannelCounters>, Job::storage, on)

// ---- what the rows make ---------------------------------------------------

enum class Group : std::uint8_t {
#define SYSTEM_INFO_GROUP_ENUM(name, Part, job, by_default) name,
  SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_ENUM)
#undef SYSTEM_INFO_GROUP_ENUM
};

inline constexpr std::array kGroupNames = {
#define SYSTEM_INFO_GROUP_NAME(name, Part, job, by_default) std::string_view(#name),
    SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_NAME)
#undef SYSTEM_INFO_GROUP_NAME
};
inline constexpr std::size_t kGroupCount = kGroupNames.size();

namespace detail {
inline constexpr bool on = true;
inline constexpr bool off = false;
inline constexpr std::array<bool, kGroupCount> kByDefault = {
#define SYSTEM_INFO_GROUP_DEFAULT(name, Part, job, by_default) by_default,
    SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_DEFAULT)
#undef SYSTEM_INFO_GROUP_DEFAULT
};
}  // namespace detail

inline constexpr std::array<Job, kGroupCount> kGroupJobs = {
#define SYSTEM_INFO_GROUP_JOB(name, Part, job, by_default) job,
    SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_JOB)
#undef SYSTEM_INFO_GROUP_JOB
};

// Whether a group's reader asks questions that wait for an answer until a
// deadline (the mounts' statvfs): its reader returns what finishes later.
template <class T>
concept AnswersLater = requires(T& later) { later.finish(); };
template <class Read>
inline constexpr bool kAnswersLater = AnswersLater<std::invoke_result_t<Read, Reading&>>;
inline constexpr std::array<bool, kGroupCount> kWaits = {
#define SYSTEM_INFO_GROUP_WAITS(name, Part, job, by_default) \
  AnswersLater<decltype(read_##name(std::declval<Reading&>()))>,
    SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_WAITS)
#undef SYSTEM_INFO_GROUP_WAITS
};

constexpr std::string_view name_of(Group g) { return kGroupNames[static_cast<std::size_t>(g)]; }
constexpr bool read_by_default(Group g) { return detail::kByDefault[static_cast<std::size_t>(g)]; }
constexpr bool waits(Group g) { return kWaits[static_cast<std::size_t>(g)]; }

// A set of groups.
class Groups {
  static_assert(kGroupCount <= 64, "a set of groups is one 64-bit word");

 public:
  constexpr Groups() = default;
  // The groups read when none are named.
  static constexpr Groups defaults() {
    Groups g;
    for (std::size_t i = 0; i < kGroupCount; ++i) {
      if (detail::kByDefault[i]) g.add(static_cast<Group>(i));
    }
    return g;
  }
  constexpr void add(Group g) { bits_ |= bit(g); }
  constexpr bool has(Group g) const { return (bits_ & bit(g)) != 0; }

 private:
  static constexpr std::uint64_t bit(Group g) { return std::uint64_t{1} << static_cast<unsigned>(g); }
  std::uint64_t bits_ = 0;
};

// The group called `name`; nothing for any other text.
constexpr std::optional<Group> group_named(std::string_view name) {
  for (std::size_t i = 0; i < kGroupCount; ++i) {
    if (kGroupNames[i] == name) return static_cast<Group>(i);
  }
  return std::nullopt;
}

// The seconds each group asked for took to gather, by the steady clock;
// absent for a group not asked for.
struct GroupSeconds {
#define SYSTEM_INFO_GROUP_SECONDS(name, Part, job, by_default) std::optional<double> name;
  SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_SECONDS)
#undef SYSTEM_INFO_GROUP_SECONDS

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
#define SYSTEM_INFO_GROUP_SECONDS_FIELD(name, Part, job, by_default) field(#name, &GroupSeconds::name),
        SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_SECONDS_FIELD)
#undef SYSTEM_INFO_GROUP_SECONDS_FIELD
    };
  }
};

// One property per group asked for, in the rows' order; `cgroup` holds
// nothing (null) when the process's control group cannot be found. Then
// `failures`, the sources that failed, in the order of the groups, and
// `durations`.
struct Counters {
#define SYSTEM_INFO_GROUP_MEMBER(name, Part, job, by_default) std::optional<Part> name;
  SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_MEMBER)
#undef SYSTEM_INFO_GROUP_MEMBER
  std::vector<Failure> failures;
  GroupSeconds durations;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
#define SYSTEM_INFO_GROUP_FIELD(name, Part, job, by_default) field(#name, &Counters::name),
        SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_FIELD)
#undef SYSTEM_INFO_GROUP_FIELD
        field("failures", &Counters::failures),
        field("durations", &Counters::durations),
    };
  }
};

}  // namespace system_info_counters

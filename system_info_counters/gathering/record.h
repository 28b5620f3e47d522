// The counters record: one struct per group, each listing its properties in
// the order they are set on the JavaScript object. Every figure is a double
// in base units (seconds, bytes), converted here from the kernel's units so
// that the Node-API layer only copies; an optional figure is left off its
// object when absent. Unlimited limits are +infinity.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fields.h"

namespace system_info_counters {

using fields::field;

// A mode's seconds are absent when the line lacks its counter or the
// counter is not a number.
struct CpuSeconds {
  double cpu = 0;
  std::optional<double> user, nice, system, idle, iowait, irq, softirq, steal, guest, guestNice;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("cpu", &CpuSeconds::cpu),         field("user", &CpuSeconds::user),
        field("nice", &CpuSeconds::nice),       field("system", &CpuSeconds::system),
        field("idle", &CpuSeconds::idle),       field("iowait", &CpuSeconds::iowait),
        field("irq", &CpuSeconds::irq),         field("softirq", &CpuSeconds::softirq),
        field("steal", &CpuSeconds::steal),     field("guest", &CpuSeconds::guest),
        field("guestNice", &CpuSeconds::guestNice),
    };
  }
};

// Figures under the kernel's own names, in the order of its file: a plain
// object { name: number } in JavaScript. For files of `name value` lines
// whose names the kernel adds to from release to release.
struct Entries {
  std::vector<std::pair<std::string, double>> entries;
};

struct CpuCounters {
  std::vector<CpuSeconds> cpus;
  std::optional<double> contextSwitches, forks, interrupts, procsRunning, procsBlocked, bootTime;
  std::optional<double> load1, load5, load15;
  // The softirq line of /proc/stat: the software interrupts serviced since
  // boot by vector ("hi", "timer", "net_tx", ...), each vector the line has.
  Entries softirqs;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("cpus", &CpuCounters::cpus),
        field("contextSwitches", &CpuCounters::contextSwitches),
        field("forks", &CpuCounters::forks),
        field("interrupts", &CpuCounters::interrupts),
        field("procsRunning", &CpuCounters::procsRunning),
        field("procsBlocked", &CpuCounters::procsBlocked),
        field("bootTime", &CpuCounters::bootTime),
        field("load1", &CpuCounters::load1),
        field("load5", &CpuCounters::load5),
        field("load15", &CpuCounters::load15),
        field("softirqs", &CpuCounters::softirqs),
    };
  }
};

// Every line of /proc/meminfo under the kernel's name, in the file's order.
using MemoryCounters = Entries;

struct CgroupCounters {
  double version = 2;
  std::string path;
  // The group of each controller as /proc/self/cgroup names it: the group
  // its figures come from (version 1 may place the process in a different
  // group per hierarchy).
  std::optional<std::string> cpuPath, cpuacctPath, memoryPath, pidsPath;
  std::optional<double> cpuUsageSeconds, cpuUserSeconds, cpuSystemSeconds;
  std::optional<double> cpuQuotaMicroseconds, cpuPeriodMicroseconds;
  std::optional<double> cpuPeriods, cpuThrottledPeriods, cpuThrottledSeconds;
  std::optional<double> memoryUsageBytes, memoryWorkingSetBytes, memoryMaxBytes, memoryHighBytes;
  std::optional<double> swapUsageBytes, swapMaxBytes, oomKills;
  std::optional<double> pidsCurrent, pidsMax;
  // Version 2's cpu.pressure, memory.pressure and io.pressure: seconds some
  // task of the group waited ("some"), and all its tasks stalled at once
  // ("full").
  std::optional<double> cpuPressureWaitingSeconds, cpuPressureStalledSeconds;
  std::optional<double> memoryPressureWaitingSeconds, memoryPressureStalledSeconds;
  std::optional<double> ioPressureWaitingSeconds, ioPressureStalledSeconds;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = CgroupCounters;
    return std::tuple{
        field("version", &C::version),
        field("path", &C::path),
        field("cpuPath", &C::cpuPath),
        field("cpuacctPath", &C::cpuacctPath),
        field("memoryPath", &C::memoryPath),
        field("pidsPath", &C::pidsPath),
        field("cpuUsageSeconds", &C::cpuUsageSeconds),
        field("cpuUserSeconds", &C::cpuUserSeconds),
        field("cpuSystemSeconds", &C::cpuSystemSeconds),
        field("cpuQuotaMicroseconds", &C::cpuQuotaMicroseconds),
        field("cpuPeriodMicroseconds", &C::cpuPeriodMicroseconds),
        field("cpuPeriods", &C::cpuPeriods),
        field("cpuThrottledPeriods", &C::cpuThrottledPeriods),
        field("cpuThrottledSeconds", &C::cpuThrottledSeconds),
        field("memoryUsageBytes", &C::memoryUsageBytes),
        field("memoryWorkingSetBytes", &C::memoryWorkingSetBytes),
        field("memoryMaxBytes", &C::memoryMaxBytes),
        field("memoryHighBytes", &C::memoryHighBytes),
        field("swapUsageBytes", &C::swapUsageBytes),
        field("swapMaxBytes", &C::swapMaxBytes),
        field("oomKills", &C::oomKills),
        field("pidsCurrent", &C::pidsCurrent),
        field("pidsMax", &C::pidsMax),
        field("cpuPressureWaitingSeconds", &C::cpuPressureWaitingSeconds),
        field("cpuPressureStalledSeconds", &C::cpuPressureStalledSeconds),
        field("memoryPressureWaitingSeconds", &C::memoryPressureWaitingSeconds),
        field("memoryPressureStalledSeconds", &C::memoryPressureStalledSeconds),
        field("ioPressureWaitingSeconds", &C::ioPressureWaitingSeconds),
        field("ioPressureStalledSeconds", &C::ioPressureStalledSeconds),
    };
  }
};

struct FilesystemCounters {
  std::string device, mountPoint, fsType;
  bool readOnly = false;
  std::optional<double> sizeBytes, freeBytes, availableBytes, files, filesFree;
  std::optional<std::string> error;

  using CountersRecord = void;
  static constexpr auto fields() {
    using F = FilesystemCounters;
    return std::tuple{
        field("device", &F::device),
        field("mountPoint", &F::mountPoint),
        field("fsType", &F::fsType),
        field("readOnly", &F::readOnly),
        field("sizeBytes", &F::sizeBytes),
        field("freeBytes", &F::freeBytes),
        field("availableBytes", &F::availableBytes),
        field("files", &F::files),
        field("filesFree", &F::filesFree),
        field("error", &F::error),
    };
  }
};

struct DiskCounters {
  std::string device;
  double major = 0, minor = 0;
  double readsCompleted = 0, readsMerged = 0, readBytes = 0, readSeconds = 0;
  double writesCompleted = 0, writesMerged = 0, writtenBytes = 0, writeSeconds = 0;
  double ioInProgress = 0, ioSeconds = 0, ioWeightedSeconds = 0;
  std::optional<double> discardsCompleted, discardsMerged, discardedBytes, discardSeconds;
  std::optional<double> flushesCompleted, flushSeconds;
  // What udev's database says of the device, where it keeps one.
  std::optional<std::string> model, path, revision, serial, wwn;

  using CountersRecord = void;
  static constexpr auto fields() {
    using D = DiskCounters;
    return std::tuple{
        field("device", &D::device),
        field("major", &D::major),
        field("minor", &D::minor),
        field("readsCompleted", &D::readsCompleted),
        field("readsMerged", &D::readsMerged),
        field("readBytes", &D::readBytes),
        field("readSeconds", &D::readSeconds),
        field("writesCompleted", &D::writesCompleted),
        field("writesMerged", &D::writesMerged),
        field("writtenBytes", &D::writtenBytes),
        field("writeSeconds", &D::writeSeconds),
        field("ioInProgress", &D::ioInProgress),
        field("ioSeconds", &D::ioSeconds),
        field("ioWeightedSeconds", &D::ioWeightedSeconds),
        field("discardsCompleted", &D::discardsCompleted),
        field("discardsMerged", &D::discardsMerged),
        field("discardedBytes", &D::discardedBytes),
        field("discardSeconds", &D::discardSeconds),
        field("flushesCompleted", &D::flushesCompleted),
        field("flushSeconds", &D::flushSeconds),
        field("model", &D::model),
        field("path", &D::path),
        field("revision", &D::revision),
        field("serial", &D::serial),
        field("wwn", &D::wwn),
    };
  }
};

// `up`: the operational state is "up"; absent with the state itself when
// it cannot be read.
struct NetworkCounters {
  std::string device;
  std::optional<bool> up;
  std::optional<std::string> operState;
  std::optional<bool> carrier;
  std::optional<double> mtu, speedBytes;
  std::optional<std::string> address;
  // The rest of sys/class/net/<device>/, each absent where the kernel
  // refuses it: `speed` as written (-1 when the driver does not know),
  // `broadcast`, `duplex`, `ifalias`, and the numbers of the attributes the
  // names say (`addr_assign_type`, `carrier_changes`, `carrier_up_count`,
  // `carrier_down_count`, `dev_id`, `dormant`, `flags`, `ifindex`, `iflink`,
  // `link_mode`, `name_assign_type`, `netdev_group`, `type`, `tx_queue_len`).
  std::optional<double> speedMbps;
  std::optional<std::string> broadcast, duplex, ifalias;
  std::optional<double> addressAssignType, carrierChanges, carrierUpChanges, carrierDownChanges,
      deviceId, dormant, flags, ifaceId, ifaceLink, ifaceLinkMode, nameAssignType, netDevGroup,
      protocolType, transmitQueueLength;
  double receiveBytes = 0, receivePackets = 0, receiveErrors = 0, receiveDropped = 0,
         receiveFifo = 0, receiveFrame = 0, receiveCompressed = 0, receiveMulticast = 0;
  double transmitBytes = 0, transmitPackets = 0, transmitErrors = 0, transmitDropped = 0,
         transmitFifo = 0, transmitCollisions = 0, transmitCarrier = 0, transmitCompressed = 0;
  // statistics/rx_nohandler: packets dropped for want of a protocol handler.
  std::optional<double> receiveNohandler;

  using CountersRecord = void;
  static constexpr auto fields() {
    using N = NetworkCounters;
    return std::tuple{
        field("device", &N::device),
        field("up", &N::up),
        field("operState", &N::operState),
        field("carrier", &N::carrier),
        field("mtu", &N::mtu),
        field("speedBytes", &N::speedBytes),
        field("address", &N::address),
        field("speedMbps", &N::speedMbps),
        field("broadcast", &N::broadcast),
        field("duplex", &N::duplex),
        field("ifalias", &N::ifalias),
        field("addressAssignType", &N::addressAssignType),
        field("carrierChanges", &N::carrierChanges),
        field("carrierUpChanges", &N::carrierUpChanges),
        field("carrierDownChanges", &N::carrierDownChanges),
        field("deviceId", &N::deviceId),
        field("dormant", &N::dormant),
        field("flags", &N::flags),
        field("ifaceId", &N::ifaceId),
        field("ifaceLink", &N::ifaceLink),
        field("ifaceLinkMode", &N::ifaceLinkMode),
        field("nameAssignType", &N::nameAssignType),
        field("netDevGroup", &N::netDevGroup),
        field("protocolType", &N::protocolType),
        field("transmitQueueLength", &N::transmitQueueLength),
        field("receiveBytes", &N::receiveBytes),
        field("receivePackets", &N::receivePackets),
        field("receiveErrors", &N::receiveErrors),
        field("receiveDropped", &N::receiveDropped),
        field("receiveFifo", &N::receiveFifo),
        field("receiveFrame", &N::receiveFrame),
        field("receiveCompressed", &N::receiveCompressed),
        field("receiveMulticast", &N::receiveMulticast),
        field("transmitBytes", &N::transmitBytes),
        field("transmitPackets", &N::transmitPackets),
        field("transmitErrors", &N::transmitErrors),
        field("transmitDropped", &N::transmitDropped),
        field("transmitFifo", &N::transmitFifo),
        field("transmitCollisions", &N::transmitCollisions),
        field("transmitCarrier", &N::transmitCarrier),
        field("transmitCompressed", &N::transmitCompressed),
        field("receiveNohandler", &N::receiveNohandler),
    };
  }
};

struct HostCounters {
  std::string sysname, nodename, release, version, machine, domainname;
  std::optional<double> uptimeSeconds;
  double time = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    using H = HostCounters;
    return std::tuple{
        field("sysname", &H::sysname),   field("nodename", &H::nodename),
        field("release", &H::release),   field("version", &H::version),
        field("machine", &H::machine),   field("domainname", &H::domainname),
        field("uptimeSeconds", &H::uptimeSeconds), field("time", &H::time),
    };
  }
};

// A figure of /proc/self/stat is absent when its field is missing or not a
// number.
struct ProcessCounters {
  double pid = 0;
  std::optional<double> cpuUserSeconds, cpuSystemSeconds, residentBytes, virtualBytes;
  std::optional<double> dataBytes;
  std::optional<double> threads;
  std::optional<double> openFds, maxFds;
  std::optional<double> startTime;
  std::optional<double> readBytes, writtenBytes;
  std::optional<double> minorFaults, majorFaults;
  std::optional<double> voluntaryContextSwitches, involuntaryContextSwitches;

  using CountersRecord = void;
  static constexpr auto fields() {
    using P = ProcessCounters;
    return std::tuple{
        field("pid", &P::pid),
        field("cpuUserSeconds", &P::cpuUserSeconds),
        field("cpuSystemSeconds", &P::cpuSystemSeconds),
        field("residentBytes", &P::residentBytes),
        field("virtualBytes", &P::virtualBytes),
        field("dataBytes", &P::dataBytes),
        field("threads", &P::threads),
        field("openFds", &P::openFds),
        field("maxFds", &P::maxFds),
        field("startTime", &P::startTime),
        field("readBytes", &P::readBytes),
        field("writtenBytes", &P::writtenBytes),
        field("minorFaults", &P::minorFaults),
        field("majorFaults", &P::majorFaults),
        field("voluntaryContextSwitches", &P::voluntaryContextSwitches),
        field("involuntaryContextSwitches", &P::involuntaryContextSwitches),
    };
  }
};

struct ProcessEntry {
  double pid = 0, ppid = 0;
  std::string name, state;
  double cpuUserSeconds = 0, cpuSystemSeconds = 0, residentBytes = 0, threads = 0, startTime = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    using P = ProcessEntry;
    return std::tuple{
        field("pid", &P::pid),
        field("ppid", &P::ppid),
        field("name", &P::name),
        field("state", &P::state),
        field("cpuUserSeconds", &P::cpuUserSeconds),
        field("cpuSystemSeconds", &P::cpuSystemSeconds),
        field("residentBytes", &P::residentBytes),
        field("threads", &P::threads),
        field("startTime", &P::startTime),
    };
  }
};

// A source of a group that gave no figures: it could not be read, or its
// text is not in its format. A figure this machine does not have is no
// failure; it is only absent.
struct Failure {
  std::string group;  // the group's name: "cpu", "network", ...
  std::string code;   // the failed call's errno name ("ENOENT", "EMFILE"), or "EPARSE"
  std::string path;   // the file ("/proc/stat"), or the system call ("uname")

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("group", &Failure::group),
        field("code", &Failure::code),
        field("path", &Failure::path),
    };
  }
};

}  // namespace system_info_counters

// A program that uses every export of the package and every property of
// every record, as a caller writes them, type-checked with --strict by
// test/js/types.test.js (here, through the package's own name) and by
// test/package/ (in a project that installed the tarball). It is compiled,
// not run.
//
// Each `Every<T>` literal below must name every property of T, the optional
// ones too: a property or an export added to index.d.ts fails this file until
// it is used here. A new export gets a call in `exportsUsed` and, for a new
// record, an `Every<...>` literal of its own; a result that may be null (as
// `GpuInfo | null`) is narrowed before its properties are read.

import addon, {
  getCpuInfo,
  getGpuInfo,
  getHostInfo,
  getDiskInfo,
  getMemoryInfo,
  getNetworkInfo,
  getProcessInfo,
  getCurrentNetwork,
  getCurrentProcessInfo,
} from 'system_info_node';
import type {
  CpuInfo,
  GpuInfo,
  HostInfo,
  DiskInfo,
  DiskDetail,
  MemoryInfo,
  NetworkInfo,
  IpInfo,
  ProcessInfo,
} from 'system_info_node';
import * as promised from 'system_info_node/promises';
import counters, { readCounters } from 'system_info_node/counters';
import type {
  CgroupCounters,
  ClockSourceCounters,
  CounterDurations,
  CounterFailure,
  CounterGroup,
  Counters,
  CpuCounters,
  CpuSeconds,
  DiskCounters,
  FilesystemCounters,
  HostCounters,
  MemoryCounters,
  NetworkCounters,
  OsCounters,
  ProcessCounters,
  ProcessEntry,
  EdacCounters,
  EdacCsrowCounters,
  MdCounters,
  NvmeCounters,
  InfinibandCounters,
  InfinibandPortCounters,
  BondingCounters,
  TextfileCounters,
  TextFileCounters,
  SelinuxCounters,
  TimeCounters,
  TimexCounters,
  HwmonChipCounters,
  HwmonSensorCounters,
  ThermalCounters,
  ThermalZoneCounters,
  CoolingDeviceCounters,
  CpufreqCounters,
  PowerSupplyCounters,
  SchedstatCounters,
  VmstatCounters,
  NetstatCounters,
  SockstatCounters,
  FilefdCounters,
  EntropyCounters,
  ConntrackCounters,
  SoftnetCounters,
  NfsCounters,
  NfsdCounters,
  IpvsCounters,
  IpvsBackendCounters,
  FibrechannelCounters,
  UdpQueuesCounters,
  ArpCounters,
  PressureCounters,
  DmiCounters,
  TapeCounters,
  RaplCounters,
  XfsCounters,
  XfsStats,
  BtrfsCounters,
  BtrfsBlockGroupCounters,
  BtrfsProfileCounters,
  BtrfsDeviceCounters,
  BcacheCounters,
  BcacheBackingCounters,
  BcacheCacheCounters,
  ZfsKstatCounters,
} from 'system_info_node/counters';

type Every<T> = { [K in keyof T]-?: unknown };

// The default import is the object of functions, and so is the namespace.
const exportsUsed: Every<typeof addon> = {
  getCpuInfo: addon.getCpuInfo === getCpuInfo,
  getGpuInfo: addon.getGpuInfo === getGpuInfo,
  getHostInfo: addon.getHostInfo === getHostInfo,
  getDiskInfo: addon.getDiskInfo === getDiskInfo,
  getMemoryInfo: addon.getMemoryInfo === getMemoryInfo,
  getNetworkInfo: addon.getNetworkInfo === getNetworkInfo,
  getProcessInfo: addon.getProcessInfo === getProcessInfo,
  getCurrentNetwork: addon.getCurrentNetwork === getCurrentNetwork,
  getCurrentProcessInfo: addon.getCurrentProcessInfo === getCurrentProcessInfo,
};

const cpu: CpuInfo = getCpuInfo();
const cpuUsed: Every<CpuInfo> = {
  modelName: cpu.modelName.toUpperCase(),
  physicalCores: cpu.physicalCores satisfies number,
  logicalCores: Math.min(cpu.logicalCores, cpu.physicalCores),
  frequency: cpu.frequency.toFixed(2),
  usage: cpu.usage === undefined ? 'not measured' : `${cpu.usage}%`,
};

const host: HostInfo = getHostInfo();
const hostUsed: Every<HostInfo> = {
  hostName: host.hostName satisfies string,
  osName: host.osName satisfies string,
  osVersion: host.osVersion.split('.'),
  osType: host.osType satisfies string,
  arch: host.arch satisfies string,
  bootTime: host.bootTime.toISOString(),
  uptime: host.uptime / 3600,
};

const memory: MemoryInfo = getMemoryInfo();
// The four swap properties exist only on a machine with swap space.
const swapTotal: number | undefined = memory.swapTotal;
const memoryUsed: Every<MemoryInfo> = {
  total: memory.total satisfies number,
  usage: memory.usage.toFixed(1),
  used: memory.used + memory.free,
  free: memory.free satisfies number,
  swapTotal: swapTotal ?? 0,
  swapUsed: memory.swapUsed !== undefined ? memory.swapUsed * 2 ** 20 : 0,
  swapFree: memory.swapFree?.toString() ?? 'no swap',
  swapUsage: 'swapUsage' in memory ? memory.swapUsage : undefined,
};

// null when the machine has no adapter that NVML or lspci names.
const gpu: GpuInfo | null = getGpuInfo();
const gpuUsed: Every<GpuInfo> | null =
  gpu === null
    ? null
    : {
        model: gpu.model satisfies string,
        memoryTotal: gpu.memoryTotal ?? 'unknown',
        memoryUsed: gpu.memoryUsed?.toFixed(2),
        memoryFree: gpu.memoryFree !== undefined ? gpu.memoryFree * 2 ** 20 : 0,
        usage: gpu.usage === undefined ? 'not reported' : `${gpu.usage}%`,
      };

const disk: DiskInfo = getDiskInfo();
const diskUsed: Every<DiskInfo> = {
  totalSpace: disk.totalSpace satisfies number,
  totalUsedSpace: disk.totalUsedSpace + disk.totalFreeSpace,
  totalFreeSpace: disk.totalFreeSpace satisfies number,
  totalUsage: disk.totalUsage.toFixed(1),
  readSpeed: disk.readSpeed satisfies number,
  writeSpeed: disk.writeSpeed satisfies number,
  disks: disk.disks.length,
};
const first: DiskDetail | undefined = disk.disks[0];
const diskDetailUsed: Every<DiskDetail> | null =
  first === undefined
    ? null
    : {
        name: first.name.toLowerCase(),
        mount: first.mount satisfies string,
        totalSpace: first.totalSpace satisfies number,
        usedSpace: first.usedSpace satisfies number,
        freeSpace: first.freeSpace satisfies number,
        usage: first.usage / 100,
      };

const interfaces: NetworkInfo[] = getNetworkInfo();
const active: NetworkInfo = getCurrentNetwork();
const networkUsed: Every<NetworkInfo> = {
  name: active.name satisfies string,
  ipInfo: active.ipInfo.map((a: IpInfo) => ({ ipAddress: a.ipAddress, netmask: a.netmask }) satisfies Every<IpInfo>),
  upload: active.upload.toFixed(2),
  download: active.download satisfies number,
  totalUpload: interfaces.reduce((sum, n) => sum + n.totalUpload, 0),
  totalDownload: active.totalDownload satisfies number,
  macAddr: active.macAddr.split(':'),
};

const own: ProcessInfo = getCurrentProcessInfo();
const init: ProcessInfo = getProcessInfo(1);
// subList, cpuUsage and memoryUsage are left off when absent.
const processUsed: Every<ProcessInfo> = {
  pid: own.pid satisfies number,
  name: init.name satisfies string,
  subList: own.subList?.map((p) => p.pid) ?? [],
  startTime: new Date(own.startTime * 1000),
  runTime: own.runTime satisfies number,
  cpuUsage: own.cpuUsage ?? 0,
  memoryUsage: 'memoryUsage' in own ? own.memoryUsage : undefined,
  usedMemory: own.usedMemory.toFixed(1),
};

// The promise form resolves to the same records.
export async function promisedRecords(): Promise<[CpuInfo, GpuInfo | null, ProcessInfo]> {
  return Promise.all([promised.getCpuInfo(), promised.getGpuInfo(), promised.getProcessInfo(1)]);
}

// The groups asked for are present in the record the promise gives.
export async function promisedCounters(): Promise<[promised.DiskCounters[], promised.ProcessEntry[], number | undefined]> {
  const record = await promised.readCounters(['disks', 'processes'], { filesystemTimeout: 100 });
  const every: Counters = record;
  return [record.disks, record.processes, (await promised.readCounters()).memory.MemTotal ?? every.cpu?.load1];
}

// The counters: every group, each property of each record.
const groups: CounterGroup[] = [
  'cpu', 'memory', 'cgroup', 'filesystems', 'disks', 'network', 'host', 'process', 'processes',
  'edac', 'mdadm', 'nvme', 'infiniband', 'bonding', 'textfile', 'time', 'timex', 'os', 'selinux',
  'hwmon', 'thermal_zone', 'cpufreq', 'powersupplyclass', 'schedstat',
  'vmstat', 'netstat', 'sockstat', 'filefd', 'entropy', 'conntrack', 'softnet', 'udp_queues', 'arp', 'pressure',
  'dmi', 'tapestats', 'rapl',
  'xfs', 'btrfs', 'bcache', 'zfs',
  'nfs', 'nfsd', 'ipvs', 'fibrechannel',
];
const record: Counters = readCounters(groups, { filesystemTimeout: 250 });
const fromHost = readCounters(['filesystems', 'network', 'disks'], {
  root: '/host', unaskedMounts: ['/proc'], unreadInterfaces: ['lo'], undescribedDevices: ['loop0'], textfileDirectory: '/var/lib/node_exporter',
});
const fromHostMounts: FilesystemCounters[] = fromHost.filesystems;
const countersUsed: Every<Counters> = {
  cpu: record.cpu,
  memory: record.memory,
  cgroup: record.cgroup,
  filesystems: record.filesystems,
  disks: record.disks,
  network: record.network,
  host: record.host,
  process: record.process,
  processes: record.processes,
  edac: record.edac, mdadm: record.mdadm, nvme: record.nvme, infiniband: record.infiniband,
  bonding: record.bonding, textfile: record.textfile,
  time: record.time,
  timex: record.timex,
  os: record.os,
  selinux: record.selinux,
  hwmon: record.hwmon,
  thermal_zone: record.thermal_zone,
  cpufreq: record.cpufreq,
  powersupplyclass: record.powersupplyclass,
  schedstat: record.schedstat,
  vmstat: record.vmstat,
  netstat: record.netstat,
  sockstat: record.sockstat,
  filefd: record.filefd,
  entropy: record.entropy,
  conntrack: record.conntrack,
  softnet: record.softnet,
  udp_queues: record.udp_queues,
  arp: record.arp,
  pressure: record.pressure,
  dmi: record.dmi,
  tapestats: record.tapestats,
  rapl: record.rapl,
  xfs: record.xfs,
  btrfs: record.btrfs,
  bcache: record.bcache,
  zfs: record.zfs,
  nfs: record.nfs,
  nfsd: record.nfsd,
  ipvs: record.ipvs,
  fibrechannel: record.fibrechannel,
  failures: record.failures.length,
  durations: record.durations.cpu,
};
const failure: CounterFailure | undefined = record.failures[0];
const failureUsed: Every<CounterFailure> | null =
  failure === undefined ? null : { group: failure.group satisfies CounterGroup, code: failure.code satisfies string, path: failure.path.length };
const durationsUsed: Every<CounterDurations> = {
  cpu: record.durations.cpu, memory: record.durations.memory, cgroup: record.durations.cgroup,
  filesystems: record.durations.filesystems, disks: record.durations.disks, network: record.durations.network,
  host: record.durations.host, process: record.durations.process, processes: record.durations.processes?.toFixed(6),
  edac: record.durations.edac, mdadm: record.durations.mdadm, nvme: record.durations.nvme,
  infiniband: record.durations.infiniband, bonding: record.durations.bonding, textfile: record.durations.textfile,
  time: record.durations.time, timex: record.durations.timex, os: record.durations.os, selinux: record.durations.selinux,
  hwmon: record.durations.hwmon, thermal_zone: record.durations.thermal_zone, cpufreq: record.durations.cpufreq,
  powersupplyclass: record.durations.powersupplyclass, schedstat: record.durations.schedstat,
  vmstat: record.durations.vmstat, netstat: record.durations.netstat, sockstat: record.durations.sockstat,
  filefd: record.durations.filefd, entropy: record.durations.entropy, conntrack: record.durations.conntrack,
  softnet: record.durations.softnet, udp_queues: record.durations.udp_queues, arp: record.durations.arp,
  pressure: record.durations.pressure,
  dmi: record.durations.dmi,
  tapestats: record.durations.tapestats,
  rapl: record.durations.rapl,
  xfs: record.durations.xfs,
  btrfs: record.durations.btrfs,
  bcache: record.durations.bcache,
  zfs: record.durations.zfs,
  nfs: record.durations.nfs,
  nfsd: record.durations.nfsd,
  ipvs: record.durations.ipvs,
  fibrechannel: record.durations.fibrechannel,
};
const sameFunction: boolean = counters.readCounters === readCounters && readCounters().cpu !== undefined;
// A group asked for is present; left out, every group but processes is.
const cpuCounters: CpuCounters = readCounters(['cpu']).cpu;
const byDefault: [HostCounters, ProcessCounters] = [readCounters().host, readCounters(undefined, { filesystemTimeout: 10 }).process];
const seconds: CpuSeconds | undefined = cpuCounters.cpus[0];
const cpuSecondsUsed: Every<CpuSeconds> | null =
  seconds === undefined
    ? null
    : {
        cpu: seconds.cpu satisfies number,
        user: seconds.user, nice: seconds.nice, system: seconds.system, idle: seconds.idle,
        iowait: seconds.iowait, irq: seconds.irq, softirq: seconds.softirq, steal: seconds.steal,
        guest: seconds.guest, guestNice: seconds.guestNice?.toFixed(2),
      };
const cpuCountersUsed: Every<CpuCounters> = {
  cpus: cpuCounters.cpus.length,
  softirqs: cpuCounters.softirqs?.net_rx,
  contextSwitches: cpuCounters.contextSwitches ?? 0,
  forks: cpuCounters.forks, interrupts: cpuCounters.interrupts,
  procsRunning: cpuCounters.procsRunning, procsBlocked: cpuCounters.procsBlocked,
  bootTime: cpuCounters.bootTime === undefined ? null : new Date(cpuCounters.bootTime * 1000),
  load1: cpuCounters.load1, load5: cpuCounters.load5, load15: cpuCounters.load15?.toFixed(2),
};
const memoryCounters: MemoryCounters = readCounters(['memory']).memory!;
const memTotal: number | undefined = memoryCounters['MemTotal'];
const cgroup: CgroupCounters | null | undefined = readCounters(['cgroup']).cgroup;
const cgroupUsed: Every<CgroupCounters> | null =
  !cgroup
    ? null
    : {
        version: cgroup.version satisfies 1 | 2, path: cgroup.path.split('/'),
        cpuPath: cgroup.cpuPath, cpuacctPath: cgroup.cpuacctPath,
        memoryPath: cgroup.memoryPath?.split('/'), pidsPath: cgroup.pidsPath ?? cgroup.path,
        cpuUsageSeconds: cgroup.cpuUsageSeconds, cpuUserSeconds: cgroup.cpuUserSeconds,
        cpuSystemSeconds: cgroup.cpuSystemSeconds,
        cpuQuotaMicroseconds: cgroup.cpuQuotaMicroseconds === Infinity ? 'no quota' : cgroup.cpuQuotaMicroseconds,
        cpuPeriodMicroseconds: cgroup.cpuPeriodMicroseconds, cpuPeriods: cgroup.cpuPeriods,
        cpuThrottledPeriods: cgroup.cpuThrottledPeriods, cpuThrottledSeconds: cgroup.cpuThrottledSeconds,
        memoryUsageBytes: cgroup.memoryUsageBytes, memoryWorkingSetBytes: cgroup.memoryWorkingSetBytes,
        memoryMaxBytes: cgroup.memoryMaxBytes, memoryHighBytes: cgroup.memoryHighBytes,
        swapUsageBytes: cgroup.swapUsageBytes, swapMaxBytes: cgroup.swapMaxBytes,
        oomKills: cgroup.oomKills, pidsCurrent: cgroup.pidsCurrent, pidsMax: cgroup.pidsMax,
        cpuPressureWaitingSeconds: cgroup.cpuPressureWaitingSeconds,
        cpuPressureStalledSeconds: cgroup.cpuPressureStalledSeconds,
        memoryPressureWaitingSeconds: cgroup.memoryPressureWaitingSeconds,
        memoryPressureStalledSeconds: cgroup.memoryPressureStalledSeconds,
        ioPressureWaitingSeconds: cgroup.ioPressureWaitingSeconds,
        ioPressureStalledSeconds: cgroup.ioPressureStalledSeconds,
      };
const mount: FilesystemCounters | undefined = readCounters(['filesystems']).filesystems![0];
const filesystemUsed: Every<FilesystemCounters> | null =
  mount === undefined
    ? null
    : {
        device: mount.device, mountPoint: mount.mountPoint, fsType: mount.fsType,
        readOnly: mount.readOnly satisfies boolean,
        sizeBytes: mount.sizeBytes ?? 0, freeBytes: mount.freeBytes, availableBytes: mount.availableBytes,
        files: mount.files, filesFree: mount.filesFree,
        error: mount.error === 'timeout' ? 'not answering' : mount.error,
      };
const disk0: DiskCounters | undefined = readCounters(['disks']).disks![0];
const diskCountersUsed: Every<DiskCounters> | null =
  disk0 === undefined
    ? null
    : {
        device: disk0.device, major: disk0.major, minor: disk0.minor,
        readsCompleted: disk0.readsCompleted, readsMerged: disk0.readsMerged, readBytes: disk0.readBytes,
        readSeconds: disk0.readSeconds, writesCompleted: disk0.writesCompleted,
        writesMerged: disk0.writesMerged, writtenBytes: disk0.writtenBytes, writeSeconds: disk0.writeSeconds,
        ioInProgress: disk0.ioInProgress, ioSeconds: disk0.ioSeconds, ioWeightedSeconds: disk0.ioWeightedSeconds,
        discardsCompleted: disk0.discardsCompleted, discardsMerged: disk0.discardsMerged,
        discardedBytes: disk0.discardedBytes, discardSeconds: disk0.discardSeconds,
        flushesCompleted: disk0.flushesCompleted ?? 0, flushSeconds: disk0.flushSeconds,
        model: disk0.model?.trim(), path: disk0.path, revision: disk0.revision, serial: disk0.serial, wwn: disk0.wwn,
      };
const link: NetworkCounters | undefined = readCounters(['network']).network![0];
const networkCountersUsed: Every<NetworkCounters> | null =
  link === undefined
    ? null
    : {
        device: link.device, up: link.up satisfies boolean | undefined, operState: link.operState, carrier: link.carrier,
        mtu: link.mtu, speedBytes: link.speedBytes, address: link.address?.toUpperCase(),
        speedMbps: link.speedMbps, broadcast: link.broadcast, duplex: link.duplex, ifalias: link.ifalias,
        addressAssignType: link.addressAssignType, carrierChanges: link.carrierChanges,
        carrierUpChanges: link.carrierUpChanges, carrierDownChanges: link.carrierDownChanges,
        deviceId: link.deviceId, dormant: link.dormant, flags: link.flags, ifaceId: link.ifaceId,
        ifaceLink: link.ifaceLink, ifaceLinkMode: link.ifaceLinkMode, nameAssignType: link.nameAssignType,
        netDevGroup: link.netDevGroup, protocolType: link.protocolType,
        transmitQueueLength: link.transmitQueueLength, receiveNohandler: link.receiveNohandler,
        receiveBytes: link.receiveBytes, receivePackets: link.receivePackets, receiveErrors: link.receiveErrors,
        receiveDropped: link.receiveDropped, receiveFifo: link.receiveFifo, receiveFrame: link.receiveFrame,
        receiveCompressed: link.receiveCompressed, receiveMulticast: link.receiveMulticast,
        transmitBytes: link.transmitBytes, transmitPackets: link.transmitPackets,
        transmitErrors: link.transmitErrors, transmitDropped: link.transmitDropped,
        transmitFifo: link.transmitFifo, transmitCollisions: link.transmitCollisions,
        transmitCarrier: link.transmitCarrier, transmitCompressed: link.transmitCompressed,
      };
const timeCounters: TimeCounters = readCounters(['time']).time!;
const clockSource: ClockSourceCounters | undefined = timeCounters.clockSources[0];
const timeCountersUsed: Every<TimeCounters> = {
  seconds: timeCounters.seconds, zone: timeCounters.zone?.toLowerCase(), zoneOffsetSeconds: timeCounters.zoneOffsetSeconds,
  clockSources: timeCounters.clockSources.length,
};
const clockSourceUsed: Every<ClockSourceCounters> | null =
  clockSource === undefined ? null : { device: clockSource.device, available: clockSource.available.join(' '), current: clockSource.current };
const timex: TimexCounters | null = readCounters(['timex']).timex!;
const timexUsed: Every<TimexCounters> | null =
  timex === null
    ? null
    : {
        synchronised: timex.synchronised satisfies boolean, offsetSeconds: timex.offsetSeconds,
        frequencyAdjustmentRatio: timex.frequencyAdjustmentRatio, maxErrorSeconds: timex.maxErrorSeconds,
        estimatedErrorSeconds: timex.estimatedErrorSeconds, status: timex.status, loopTimeConstant: timex.loopTimeConstant,
        tickSeconds: timex.tickSeconds, ppsFrequencyHertz: timex.ppsFrequencyHertz, ppsJitterSeconds: timex.ppsJitterSeconds,
        ppsShiftSeconds: timex.ppsShiftSeconds, ppsStabilityHertz: timex.ppsStabilityHertz, ppsJitterCount: timex.ppsJitterCount,
        ppsCalibrationCount: timex.ppsCalibrationCount, ppsErrorCount: timex.ppsErrorCount,
        ppsStabilityExceededCount: timex.ppsStabilityExceededCount, taiOffsetSeconds: timex.taiOffsetSeconds,
      };
const osRelease: OsCounters | null = readCounters(['os']).os!;
const osUsed: Every<OsCounters> | null =
  osRelease === null
    ? null
    : {
        buildId: osRelease.buildId, id: osRelease.id, idLike: osRelease.idLike, imageId: osRelease.imageId,
        imageVersion: osRelease.imageVersion, name: osRelease.name, prettyName: osRelease.prettyName,
        variant: osRelease.variant, variantId: osRelease.variantId, version: osRelease.version,
        versionCodename: osRelease.versionCodename, versionId: osRelease.versionId, versionNumber: osRelease.versionNumber,
      };
const selinux: SelinuxCounters = readCounters(['selinux']).selinux!;
const selinuxUsed: Every<SelinuxCounters> = { enabled: selinux.enabled, configMode: selinux.configMode, currentMode: selinux.currentMode };
const softirqs: number | undefined = readCounters(['cpu']).cpu.softirqs?.timer;
const hostCounters: HostCounters = readCounters(['host']).host!;
const hostCountersUsed: Every<HostCounters> = {
  sysname: hostCounters.sysname, nodename: hostCounters.nodename, release: hostCounters.release,
  version: hostCounters.version, machine: hostCounters.machine, domainname: hostCounters.domainname,
  uptimeSeconds: hostCounters.uptimeSeconds, time: new Date(hostCounters.time * 1000),
};
const self: ProcessCounters = readCounters(['process']).process!;
const processCountersUsed: Every<ProcessCounters> = {
  pid: self.pid, cpuUserSeconds: self.cpuUserSeconds, cpuSystemSeconds: self.cpuSystemSeconds,
  residentBytes: self.residentBytes, virtualBytes: self.virtualBytes, dataBytes: self.dataBytes, threads: self.threads,
  openFds: self.openFds, maxFds: self.maxFds === Infinity ? 'unlimited' : self.maxFds,
  startTime: self.startTime, readBytes: self.readBytes, writtenBytes: self.writtenBytes,
  minorFaults: self.minorFaults, majorFaults: self.majorFaults,
  voluntaryContextSwitches: self.voluntaryContextSwitches, involuntaryContextSwitches: self.involuntaryContextSwitches,
};
const entry: ProcessEntry | undefined = readCounters(['processes']).processes![0];
const processEntryUsed: Every<ProcessEntry> | null =
  entry === undefined
    ? null
    : {
        pid: entry.pid, ppid: entry.ppid, name: entry.name, state: entry.state,
        cpuUserSeconds: entry.cpuUserSeconds, cpuSystemSeconds: entry.cpuSystemSeconds,
        residentBytes: entry.residentBytes, threads: entry.threads, startTime: entry.startTime,
      };

const server = readCounters(['edac', 'mdadm', 'nvme', 'infiniband', 'bonding', 'textfile'], { root: '/host' });
const controller: EdacCounters | undefined = server.edac[0];
const edacUsed: Every<EdacCounters> | null =
  controller === undefined
    ? null
    : {
        controller: controller.controller, correctableErrors: controller.correctableErrors,
        uncorrectableErrors: controller.uncorrectableErrors,
        unplacedCorrectableErrors: controller.unplacedCorrectableErrors,
        unplacedUncorrectableErrors: controller.unplacedUncorrectableErrors, csrows: controller.csrows.length,
      };
const csrow: EdacCsrowCounters | undefined = controller?.csrows[0];
const csrowUsed: Every<EdacCsrowCounters> | null =
  csrow === undefined
    ? null
    : { csrow: csrow.csrow, correctableErrors: csrow.correctableErrors, uncorrectableErrors: csrow.uncorrectableErrors };
const array: MdCounters | undefined = server.mdadm[0];
const mdUsed: Every<MdCounters> | null =
  array === undefined
    ? null
    : {
        device: array.device, active: array.active satisfies boolean, personality: array.personality,
        components: array.components, faulty: array.faulty, spare: array.spare,
        raidDisks: array.raidDisks, workingDisks: array.workingDisks, sizeBytes: array.sizeBytes,
        syncAction: array.syncAction, syncWaiting: array.syncWaiting, syncDoneBytes: array.syncDoneBytes,
      };
const nvme: NvmeCounters | undefined = server.nvme[0];
const nvmeUsed: Every<NvmeCounters> | null =
  nvme === undefined
    ? null
    : { device: nvme.device, model: nvme.model, serial: nvme.serial, firmwareRevision: nvme.firmwareRevision, state: nvme.state };
const adapter: InfinibandCounters | undefined = server.infiniband[0];
const infinibandUsed: Every<InfinibandCounters> | null =
  adapter === undefined
    ? null
    : {
        device: adapter.device, boardId: adapter.boardId, firmwareVersion: adapter.firmwareVersion,
        hcaType: adapter.hcaType, ports: adapter.ports.length,
      };
const port: InfinibandPortCounters | undefined = adapter?.ports[0];
const portUsed: Every<InfinibandPortCounters> | null =
  port === undefined
    ? null
    : {
        port: port.port, stateId: port.stateId, state: port.state, physicalStateId: port.physicalStateId,
        physicalState: port.physicalState, rateBytesPerSecond: port.rateBytesPerSecond,
        counters: port.counters['port_rcv_data'], countersExt: Object.keys(port.countersExt),
      };
const bond: BondingCounters | undefined = server.bonding[0];
const bondingUsed: Every<BondingCounters> | null =
  bond === undefined ? null : { master: bond.master, slaves: bond.slaves.map((s) => `${s.slave}:${s.miiStatus}`) };
const textfile: TextfileCounters = server.textfile;
const textfileUsed: Every<TextfileCounters> = { directory: textfile.directory, error: textfile.error, files: textfile.files.length };
const promFile: TextFileCounters | undefined = textfile.files[0];
const promFileUsed: Every<TextFileCounters> | null =
  promFile === undefined ? null : { name: promFile.name, text: promFile.text, mtime: promFile.mtime, error: promFile.error };

// The sensor groups, read from a tree laid out as sysfs is.
const sensors = readCounters(['hwmon', 'thermal_zone', 'cpufreq', 'powersupplyclass', 'schedstat'], { root: '/host' });
const chip: HwmonChipCounters | undefined = sensors.hwmon?.[0];
const chipUsed: Every<HwmonChipCounters> | null =
  chip === undefined ? null : { chip: chip.chip.length, chipName: chip.chipName ?? 'unnamed', sensors: chip.sensors.length };
const sensor: HwmonSensorCounters | undefined = chip?.sensors[0];
const sensorUsed: Every<HwmonSensorCounters> | null =
  sensor === undefined
    ? null
    : { sensor: sensor.sensor, type: sensor.type, property: sensor.property, unit: sensor.unit, value: sensor.value?.toFixed(3), label: sensor.label };
const thermal: ThermalCounters | undefined = sensors.thermal_zone;
const thermalUsed: Every<ThermalCounters> | null =
  thermal === undefined ? null : { zones: thermal.zones.length, coolingDevices: thermal.coolingDevices.length };
const zone: ThermalZoneCounters | undefined = thermal?.zones[0];
const zoneUsed: Every<ThermalZoneCounters> | null =
  zone === undefined ? null : { zone: zone.zone, type: zone.type, celsius: zone.celsius.toFixed(1), policy: zone.policy, mode: zone.mode };
const cooling: CoolingDeviceCounters | undefined = thermal?.coolingDevices[0];
const coolingUsed: Every<CoolingDeviceCounters> | null =
  cooling === undefined ? null : { name: cooling.name, type: cooling.type, curState: cooling.curState / cooling.maxState, maxState: cooling.maxState };
const clock: CpufreqCounters | undefined = sensors.cpufreq?.[0];
const clockUsed: Every<CpufreqCounters> | null =
  clock === undefined
    ? null
    : {
        cpu: clock.cpu, frequencyHertz: clock.frequencyHertz, frequencyMaxHertz: clock.frequencyMaxHertz,
        frequencyMinHertz: clock.frequencyMinHertz, scalingFrequencyHertz: clock.scalingFrequencyHertz,
        scalingFrequencyMaxHertz: clock.scalingFrequencyMaxHertz, scalingFrequencyMinHertz: clock.scalingFrequencyMinHertz,
        governor: clock.governor, driver: clock.driver,
      };
const supply: PowerSupplyCounters | undefined = sensors.powersupplyclass?.[0];
const supplyUsed: Every<PowerSupplyCounters> | null =
  supply === undefined
    ? null
    : {
        name: supply.name, figures: supply.figures.capacity satisfies number | undefined,
        capacityLevel: supply.capacityLevel, chargeType: supply.chargeType, health: supply.health,
        manufacturer: supply.manufacturer, modelName: supply.modelName, serialNumber: supply.serialNumber,
        status: supply.status, technology: supply.technology, type: supply.type, usbType: supply.usbType, scope: supply.scope,
      };
const sched: SchedstatCounters | undefined = sensors.schedstat?.[0];
const schedUsed: Every<SchedstatCounters> | null =
  sched === undefined
    ? null
    : { cpu: sched.cpu, runningSeconds: sched.runningSeconds, waitingSeconds: sched.waitingSeconds, timeslices: sched.timeslices };

// The groups of the node exporter's /proc collectors.
const proc = readCounters(['vmstat', 'netstat', 'sockstat', 'filefd', 'entropy', 'conntrack', 'softnet', 'udp_queues', 'arp', 'pressure']);
const vmstat: VmstatCounters = proc.vmstat!;
const netstat: NetstatCounters = proc.netstat!;
const sockstat: SockstatCounters = proc.sockstat!;
const procEntries: (number | undefined)[] = [vmstat['pgfault'], netstat['Tcp_InSegs'], sockstat['sockets_used']];
const filefd: FilefdCounters = proc.filefd!;
const filefdUsed: Every<FilefdCounters> = { allocated: filefd.allocated, maximum: filefd.maximum };
const entropy: EntropyCounters = proc.entropy!;
const entropyUsed: Every<EntropyCounters> = { availableBits: entropy.availableBits, poolSizeBits: entropy.poolSizeBits };
const conntrack: ConntrackCounters = proc.conntrack!;
const conntrackUsed: Every<ConntrackCounters> = {
  entries: conntrack.entries, entriesLimit: conntrack.entriesLimit, found: conntrack.found, invalid: conntrack.invalid,
  ignore: conntrack.ignore, insert: conntrack.insert, insertFailed: conntrack.insertFailed, drop: conntrack.drop,
  earlyDrop: conntrack.earlyDrop, searchRestart: conntrack.searchRestart,
};
const softnet: SoftnetCounters | undefined = proc.softnet![0];
const softnetUsed: Every<SoftnetCounters> | null =
  softnet === undefined ? null : { processed: softnet.processed, dropped: softnet.dropped, timesSqueezed: softnet.timesSqueezed };
const udp: UdpQueuesCounters = proc.udp_queues!;
const udpUsed: Every<UdpQueuesCounters> = { v4Tx: udp.v4Tx, v4Rx: udp.v4Rx, v6Tx: udp.v6Tx, v6Rx: udp.v6Rx };
const arp: ArpCounters | undefined = proc.arp![0];
const arpUsed: Every<ArpCounters> | null = arp === undefined ? null : { device: arp.device.toUpperCase(), entries: arp.entries };
const pressure: PressureCounters = proc.pressure!;
const pressureUsed: Every<PressureCounters> = {
  cpuWaitingSeconds: pressure.cpuWaitingSeconds, cpuStalledSeconds: pressure.cpuStalledSeconds,
  memoryWaitingSeconds: pressure.memoryWaitingSeconds, memoryStalledSeconds: pressure.memoryStalledSeconds,
  ioWaitingSeconds: pressure.ioWaitingSeconds, ioStalledSeconds: pressure.ioStalledSeconds,
};

const dmi: DmiCounters | null = readCounters(['dmi'], { root: '/host' }).dmi!;
const dmiUsed: Every<DmiCounters> | null =
  dmi === null
    ? null
    : {
        biosDate: dmi.biosDate, biosRelease: dmi.biosRelease, biosVendor: dmi.biosVendor, biosVersion: dmi.biosVersion,
        boardAssetTag: dmi.boardAssetTag, boardName: dmi.boardName, boardSerial: dmi.boardSerial,
        boardVendor: dmi.boardVendor, boardVersion: dmi.boardVersion, chassisAssetTag: dmi.chassisAssetTag,
        chassisSerial: dmi.chassisSerial, chassisType: dmi.chassisType, chassisVendor: dmi.chassisVendor,
        chassisVersion: dmi.chassisVersion, productFamily: dmi.productFamily, productName: dmi.productName,
        productSerial: dmi.productSerial, productSku: dmi.productSku, productUuid: dmi.productUuid,
        productVersion: dmi.productVersion, systemVendor: dmi.systemVendor,
      };

const tape: TapeCounters | undefined = readCounters(['tapestats']).tapestats[0];
const tapeUsed: Every<TapeCounters> | null =
  tape === undefined
    ? null
    : {
        device: tape.device.toUpperCase(), ioNow: tape.ioNow, ioSeconds: tape.ioSeconds, otherIos: tape.otherIos,
        readBytes: tape.readBytes, reads: tape.reads, readSeconds: tape.readSeconds, residuals: tape.residuals,
        writtenBytes: tape.writtenBytes, writes: tape.writes, writeSeconds: tape.writeSeconds,
      };

const raplZone: RaplCounters | undefined = readCounters(['rapl']).rapl[0];
const raplUsed: Every<RaplCounters> | null =
  raplZone === undefined ? null : { zone: raplZone.zone.length, name: raplZone.name.toUpperCase(), joules: raplZone.joules?.toFixed(3) };
const fs = readCounters(['xfs']);
const xfs: XfsCounters | undefined = fs.xfs[0];
const xfsUsed: Every<XfsCounters> | null = xfs === undefined ? null : { device: xfs.device.length, stats: xfs.stats };
const xfsStats: XfsStats = xfs?.stats ?? {};
const xfsStatsUsed: Every<XfsStats> = {
  extentsAllocated: xfsStats.extentsAllocated,
  blocksAllocated: xfsStats.blocksAllocated,
  extentsFreed: xfsStats.extentsFreed,
  blocksFreed: xfsStats.blocksFreed,
  allocationBtreeLookups: xfsStats.allocationBtreeLookups,
  allocationBtreeCompares: xfsStats.allocationBtreeCompares,
  allocationBtreeRecordsInserted: xfsStats.allocationBtreeRecordsInserted,
  allocationBtreeRecordsDeleted: xfsStats.allocationBtreeRecordsDeleted,
  blockMapReads: xfsStats.blockMapReads,
  blockMapWrites: xfsStats.blockMapWrites,
  blockUnmaps: xfsStats.blockUnmaps,
  extentListInsertions: xfsStats.extentListInsertions,
  extentListDeletions: xfsStats.extentListDeletions,
  extentListLookups: xfsStats.extentListLookups,
  extentListCompares: xfsStats.extentListCompares,
  blockMapBtreeLookups: xfsStats.blockMapBtreeLookups,
  blockMapBtreeCompares: xfsStats.blockMapBtreeCompares,
  blockMapBtreeRecordsInserted: xfsStats.blockMapBtreeRecordsInserted,
  blockMapBtreeRecordsDeleted: xfsStats.blockMapBtreeRecordsDeleted,
  directoryLookups: xfsStats.directoryLookups,
  directoryCreates: xfsStats.directoryCreates,
  directoryRemoves: xfsStats.directoryRemoves,
  directoryGetdents: xfsStats.directoryGetdents,
  inodeAttempts: xfsStats.inodeAttempts,
  inodeFound: xfsStats.inodeFound,
  inodeRecycled: xfsStats.inodeRecycled,
  inodeMissed: xfsStats.inodeMissed,
  inodeDuplicates: xfsStats.inodeDuplicates,
  inodeReclaims: xfsStats.inodeReclaims,
  inodeAttributeChanges: xfsStats.inodeAttributeChanges,
  writeCalls: xfsStats.writeCalls,
  readCalls: xfsStats.readCalls,
  vnodesActive: xfsStats.vnodesActive,
  vnodeAllocations: xfsStats.vnodeAllocations,
  vnodeGets: xfsStats.vnodeGets,
  vnodeHolds: xfsStats.vnodeHolds,
  vnodeReleases: xfsStats.vnodeReleases,
  vnodeReclaims: xfsStats.vnodeReclaims,
  vnodeRemoves: xfsStats.vnodeRemoves,
};

const btrfs: BtrfsCounters | undefined = readCounters(['btrfs']).btrfs[0];
const btrfsUsed: Every<BtrfsCounters> | null = btrfs === undefined ? null : {
  uuid: btrfs.uuid, label: btrfs.label, globalReserveBytes: btrfs.globalReserveBytes, blockGroups: btrfs.blockGroups, devices: btrfs.devices,
};
const blockGroup: BtrfsBlockGroupCounters | undefined = btrfs?.blockGroups[0];
const blockGroupUsed: Every<BtrfsBlockGroupCounters> | null =
  blockGroup === undefined ? null : { type: blockGroup.type, reservedBytes: blockGroup.reservedBytes, profiles: blockGroup.profiles };
const profile: BtrfsProfileCounters | undefined = blockGroup?.profiles[0];
const profileUsed: Every<BtrfsProfileCounters> | null = profile === undefined ? null : {
  profile: profile.profile, sizeBytes: profile.sizeBytes, usedBytes: profile.usedBytes, ratio: profile.ratio,
};
const btrfsDevice: BtrfsDeviceCounters | undefined = btrfs?.devices[0];
const btrfsDeviceUsed: Every<BtrfsDeviceCounters> | null =
  btrfsDevice === undefined ? null : { device: btrfsDevice.device, sizeBytes: btrfsDevice.sizeBytes };

const cacheSet: BcacheCounters | undefined = readCounters(['bcache']).bcache[0];
const cacheSetUsed: Every<BcacheCounters> | null = cacheSet === undefined ? null : { uuid: cacheSet.uuid, averageKeySizeSectors: cacheSet.averageKeySizeSectors, btreeCacheSizeBytes: cacheSet.btreeCacheSizeBytes, cacheAvailablePercent: cacheSet.cacheAvailablePercent, congested: cacheSet.congested, rootUsagePercent: cacheSet.rootUsagePercent, treeDepth: cacheSet.treeDepth, activeJournalEntries: cacheSet.activeJournalEntries, btreeNodes: cacheSet.btreeNodes, btreeReadAverageSeconds: cacheSet.btreeReadAverageSeconds, cacheReadRaces: cacheSet.cacheReadRaces, backingDevices: cacheSet.backingDevices, cacheDevices: cacheSet.cacheDevices };
const backing: BcacheBackingCounters | undefined = cacheSet?.backingDevices[0];
const backingUsed: Every<BcacheBackingCounters> | null = backing === undefined ? null : { device: backing.device, dirtyDataBytes: backing.dirtyDataBytes, dirtyTargetBytes: backing.dirtyTargetBytes, writebackRateBytesPerSecond: backing.writebackRateBytesPerSecond, writebackRateProportionalTerm: backing.writebackRateProportionalTerm, writebackRateIntegralTerm: backing.writebackRateIntegralTerm, writebackChange: backing.writebackChange, bypassedBytes: backing.bypassedBytes, cacheHits: backing.cacheHits, cacheMisses: backing.cacheMisses, cacheBypassHits: backing.cacheBypassHits, cacheBypassMisses: backing.cacheBypassMisses, cacheMissCollisions: backing.cacheMissCollisions, cacheReadaheads: backing.cacheReadaheads };
const cacheDevice: BcacheCacheCounters | undefined = cacheSet?.cacheDevices[0];
const cacheDeviceUsed: Every<BcacheCacheCounters> | null = cacheDevice === undefined ? null : { device: cacheDevice.device, ioErrors: cacheDevice.ioErrors, metadataWrittenBytes: cacheDevice.metadataWrittenBytes, writtenBytes: cacheDevice.writtenBytes };

const kstat: ZfsKstatCounters | undefined = readCounters(['zfs']).zfs[0];
const kstatUsed: Every<ZfsKstatCounters> | null = kstat === undefined ? null : { table: kstat.table, stats: kstat.stats['hits'] };

// The NFS client's and server's groups.
const nfs: NfsCounters = readCounters(['nfs']).nfs;
const nfsUsed: Every<NfsCounters> = {
  packets: nfs.packets, udpPackets: nfs.udpPackets, tcpPackets: nfs.tcpPackets, tcpConnections: nfs.tcpConnections,
  rpcCalls: nfs.rpcCalls, rpcRetransmissions: nfs.rpcRetransmissions, rpcAuthRefreshes: nfs.rpcAuthRefreshes,
  v2Calls: nfs.v2Calls?.[0], v3Calls: nfs.v3Calls?.length, v4Calls: nfs.v4Calls?.[1],
};
const nfsd: NfsdCounters = readCounters(['nfsd']).nfsd;
const nfsdUsed: Every<NfsdCounters> = {
  replyCacheHits: nfsd.replyCacheHits, replyCacheMisses: nfsd.replyCacheMisses, replyCacheNocache: nfsd.replyCacheNocache,
  staleFileHandles: nfsd.staleFileHandles, diskBytesRead: nfsd.diskBytesRead, diskBytesWritten: nfsd.diskBytesWritten,
  threads: nfsd.threads, readAheadCacheSize: nfsd.readAheadCacheSize, readAheadCacheNotFound: nfsd.readAheadCacheNotFound,
  packets: nfsd.packets, udpPackets: nfsd.udpPackets, tcpPackets: nfsd.tcpPackets, tcpConnections: nfsd.tcpConnections,
  rpcCalls: nfsd.rpcCalls, rpcBadCalls: nfsd.rpcBadCalls, rpcBadFormat: nfsd.rpcBadFormat, rpcBadAuth: nfsd.rpcBadAuth,
  rpcBadClient: nfsd.rpcBadClient, v2Calls: nfsd.v2Calls?.[0], v3Calls: nfsd.v3Calls?.length, v4Calls: nfsd.v4Calls?.[1],
  v4Operations: nfsd.v4Operations?.[3],
};

// The IP Virtual Server's group.
const ipvs: IpvsCounters = readCounters(['ipvs']).ipvs;
const ipvsUsed: Every<IpvsCounters> = {
  connections: ipvs.connections, incomingPackets: ipvs.incomingPackets, outgoingPackets: ipvs.outgoingPackets,
  incomingBytes: ipvs.incomingBytes, outgoingBytes: ipvs.outgoingBytes, backends: ipvs.backends.length,
};
const backend: IpvsBackendCounters | undefined = ipvs.backends[0];
const backendUsed: Every<IpvsBackendCounters> | null =
  backend === undefined
    ? null
    : {
        proto: backend.proto.toLowerCase(), localAddress: backend.localAddress, localPort: backend.localPort,
        localMark: backend.localMark, remoteAddress: backend.remoteAddress, remotePort: backend.remotePort,
        weight: backend.weight, activeConnections: backend.activeConnections, inactiveConnections: backend.inactiveConnections,
      };

// The Fibre Channel group.
const fcHost: FibrechannelCounters | undefined = readCounters(['fibrechannel']).fibrechannel[0];
const fcHostUsed: Every<FibrechannelCounters> | null =
  fcHost === undefined
    ? null
    : {
        host: fcHost.host, speed: fcHost.speed, portState: fcHost.portState, portType: fcHost.portType,
        symbolicName: fcHost.symbolicName, nodeName: fcHost.nodeName, portId: fcHost.portId, portName: fcHost.portName,
        fabricName: fcHost.fabricName, devLossTmo: fcHost.devLossTmo, supportedClasses: fcHost.supportedClasses,
        supportedSpeeds: fcHost.supportedSpeeds, statistics: fcHost.statistics['rx_frames'],
      };

export const used = [
  dmiUsed,
  tapeUsed,
  raplUsed,
  edacUsed,
  csrowUsed,
  mdUsed,
  nvmeUsed,
  infinibandUsed,
  portUsed,
  bondingUsed,
  textfileUsed,
  promFileUsed,
  chipUsed,
  sensorUsed,
  thermalUsed,
  zoneUsed,
  coolingUsed,
  clockUsed,
  supplyUsed,
  schedUsed,
  procEntries,
  filefdUsed,
  entropyUsed,
  conntrackUsed,
  softnetUsed,
  udpUsed,
  arpUsed,
  pressureUsed,
  nfsUsed,
  nfsdUsed,
  ipvsUsed,
  backendUsed,
  fcHostUsed,
  countersUsed,
  byDefault,
  failureUsed,
  durationsUsed,
  sameFunction,
  cpuSecondsUsed,
  cpuCountersUsed,
  memTotal,
  cgroupUsed,
  filesystemUsed,
  diskCountersUsed,
  networkCountersUsed,
  hostCountersUsed,
  timeCountersUsed,
  clockSourceUsed,
  timexUsed,
  osUsed,
  selinuxUsed,
  softirqs,
  processCountersUsed,
  processEntryUsed,
  exportsUsed,
  cpuUsed,
  hostUsed,
  memoryUsed,
  gpuUsed,
  diskUsed,
  diskDetailUsed,
  networkUsed,
  processUsed,
  xfsUsed,
  xfsStatsUsed,
  btrfsUsed,
  blockGroupUsed,
  profileUsed,
  btrfsDeviceUsed,
  cacheSetUsed,
  backingUsed,
  cacheDeviceUsed,
  kstatUsed,
];

// The exporters: the Prometheus exposition, its prom-client registration and
// HTTP handler, and the OpenTelemetry instruments.
import * as prometheus from 'system_info_node/prometheus';
import { HostMetrics } from 'system_info_node/opentelemetry';
import type { PrometheusOptions, PushOptions, PushStats } from 'system_info_node/prometheus';
import type { HostMetricsOptions } from 'system_info_node/opentelemetry';

const prometheusOptions = {
  process: false,
  mountPointsExclude: /^\/(proc|sys)($|\/)/,
  fsTypesExclude: null,
  diskDevicesExclude: prometheus.defaultExclusions.diskDevicesExclude,
  netDevicesExclude: /^lo$/,
  netClassDevicesExclude: null,
  netClassIgnoreInvalidSpeed: true,
  statSoftirq: true,
  filesystemTimeout: 500,
  synchronous: false,
  collect: ['cpu', 'network'],
} satisfies PrometheusOptions & Every<PrometheusOptions>;
export const exposition: Promise<string> = prometheus.metrics(prometheusOptions);
export const contentType: string = prometheus.contentType;
export const openMetricsContentType: string = prometheus.openMetricsContentType;
export const rendered: string = prometheus.render({ cpu: { cpus: [] } }, { process: false });
const listener = prometheus.handler({ netDevicesExclude: null });
listener({ url: '/metrics', method: 'GET' }, { writeHead: () => undefined, end: () => undefined, destroyed: false });
export const registered: string[] = prometheus.register({ registerMetric() {} }, { process: false });
const pushOptions = {
  ...prometheusOptions,
  url: 'https://metrics.example.com/api/v1/write',
  interval: 15,
  labels: { job: 'host' },
  basicAuth: { username: 'host-a', passwordFile: '/etc/system-info/password' },
  authorization: { type: 'Bearer', credentialsFile: '/etc/system-info/token' },
  tls: { caFile: 'ca.crt', certFile: 'client.crt', keyFile: 'client.key', serverName: 'metrics.example.com', insecureSkipVerify: false },
  queueSeconds: 600,
  minBackoff: 30,
  maxBackoff: 5000,
  timeout: 30_000,
  stopTimeout: 5000,
  log: (line: string) => console.error(line),
} satisfies PushOptions & Every<PushOptions>;
export function pushing(): Promise<PushStats> {
  const handle = prometheus.push(pushOptions);
  const now: PushStats = handle.stats();
  const counted: number = now.in + now.sent + now.failed + now.retried + now.dropped + now.pending + now.bytes + now.readings + now.readFailures;
  const where: string = `${handle.url} ${handle.labels.instance} ${counted}`;
  return where === '' ? Promise.reject(new Error(where)) : handle.stop();
}

const hostMetricsOptions = {
  meterProvider: { getMeter: () => ({}) },
  name: 'my-service',
  process: true,
  utilization: true,
  mountPointsExclude: null,
  fsTypesExclude: null,
  diskDevicesExclude: null,
  netDevicesExclude: /^lo$/,
  filesystemTimeout: 1000,
  synchronous: true,
} satisfies HostMetricsOptions & Every<HostMetricsOptions>;
const hostMetrics = new HostMetrics(hostMetricsOptions);
hostMetrics.start();
hostMetrics.stop();

// The host's raw counters, for metrics pipelines: one call reads the groups
// asked for and returns one record. Nothing is a rate and nothing is rounded:
// cumulative counters are the kernel's own, sizes are in bytes, times in
// seconds, all as Numbers (exact below 2^53). The call never sleeps and never
// starts a process; a network file system is asked with a deadline.
//
// A figure whose source cannot be read is left off its record (the property
// is absent), never reported as 0: a counter that falls to 0 reads as a
// reset. A limit the kernel writes as "max" (no limit) is Infinity.

/**
 * Each group's part of the record, by the group's name, in the record's
 * order. `cgroup` is null when the process's control group cannot be found.
 */
export interface CounterParts {
  cpu: CpuCounters;
  memory: MemoryCounters;
  cgroup: CgroupCounters | null;
  filesystems: FilesystemCounters[];
  disks: DiskCounters[];
  network: NetworkCounters[];
  host: HostCounters;
  process: ProcessCounters;
  processes: ProcessEntry[];
  edac: EdacCounters[];
  mdadm: MdCounters[];
  nvme: NvmeCounters[];
  infiniband: InfinibandCounters[];
  bonding: BondingCounters[];
  textfile: TextfileCounters;
  time: TimeCounters;
  /** null when adjtimex(2) fails. */
  timex: TimexCounters | null;
  /** null when neither os-release file can be read. */
  os: OsCounters | null;
  selinux: SelinuxCounters;
  hwmon: HwmonChipCounters[];
  thermal_zone: ThermalCounters;
  cpufreq: CpufreqCounters[];
  powersupplyclass: PowerSupplyCounters[];
  schedstat: SchedstatCounters[];
  vmstat: VmstatCounters;
  netstat: NetstatCounters;
  sockstat: SockstatCounters;
  filefd: FilefdCounters;
  entropy: EntropyCounters;
  conntrack: ConntrackCounters;
  softnet: SoftnetCounters[];
  udp_queues: UdpQueuesCounters;
  arp: ArpCounters[];
  pressure: PressureCounters;
  /** null on a machine without DMI (`/sys/class/dmi/id`). */
  dmi: DmiCounters | null;
  tapestats: TapeCounters[];
  rapl: RaplCounters[];
  xfs: XfsCounters[];
  btrfs: BtrfsCounters[];
  bcache: BcacheCounters[];
  zfs: ZfsKstatCounters[];
  nfs: NfsCounters;
  nfsd: NfsdCounters;
  ipvs: IpvsCounters;
  fibrechannel: FibrechannelCounters[];
}

/** The groups `readCounters` reads; every one but `processes` by default. */
export type CounterGroup = keyof CounterParts;

/**
 * Seconds one logical CPU spent in each mode of `/proc/stat` (ticks / USER_HZ).
 * A mode the line lacks, or whose counter is not a number, is absent.
 */
export interface CpuSeconds {
  /** The processor number N of the "cpuN" line. */
  cpu: number;
  user?: number;
  nice?: number;
  system?: number;
  idle?: number;
  iowait?: number;
  irq?: number;
  softirq?: number;
  steal?: number;
  /** Also counted in `user`, as the kernel does. */
  guest?: number;
  /** Also counted in `nice`, as the kernel does. */
  guestNice?: number;
}

/** `/proc/stat` and `/proc/loadavg`. */
export interface CpuCounters {
  /** One entry per "cpuN" line, in the file's order; empty when unreadable. */
  cpus: CpuSeconds[];
  /** `ctxt`: context switches since boot. */
  contextSwitches?: number;
  /** `processes`: processes and threads created since boot. */
  forks?: number;
  /** The first figure of `intr`: interrupts serviced since boot. */
  interrupts?: number;
  /** `procs_running`. */
  procsRunning?: number;
  /** `procs_blocked`. */
  procsBlocked?: number;
  /** `btime`: seconds since the Unix epoch. */
  bootTime?: number;
  load1?: number;
  load5?: number;
  load15?: number;
  /** The `softirq` line: software interrupts since boot by vector ("hi", "timer", "net_tx", ...). */
  softirqs?: { [vector: string]: number };
}

/**
 * Every line of `/proc/meminfo`, in the file's order, under the kernel's name
 * (`MemTotal`, `Active(anon)`, `HugePages_Total`): a value written in kB is
 * given in bytes (× 1024), a value without a unit as it stands.
 */
export type MemoryCounters = Record<string, number>;

/** The calling process's control group (version 1 or 2). */
export interface CgroupCounters {
  version: 1 | 2;
  /** The group's path as `/proc/self/cgroup` writes it ("/user.slice/session-2.scope"). */
  path: string;
  /**
   * The group of each controller as `/proc/self/cgroup` writes it, the one
   * its figures come from; version 1 may give each hierarchy its own. Absent
   * for a controller no hierarchy holds.
   */
  cpuPath?: string;
  cpuacctPath?: string;
  memoryPath?: string;
  pidsPath?: string;
  /** CPU time of the group: `cpu.stat` usage_usec (v2), `cpuacct.usage` (v1). */
  cpuUsageSeconds?: number;
  cpuUserSeconds?: number;
  cpuSystemSeconds?: number;
  /** Microseconds of CPU time per period, as the kernel writes them; Infinity: no quota. */
  cpuQuotaMicroseconds?: number;
  cpuPeriodMicroseconds?: number;
  /** Enforcement periods elapsed, periods throttled, and time throttled. */
  cpuPeriods?: number;
  cpuThrottledPeriods?: number;
  cpuThrottledSeconds?: number;
  /** `memory.current` (v2), `memory.usage_in_bytes` (v1). */
  memoryUsageBytes?: number;
  /** Usage less the inactive file cache, as cAdvisor's working set. */
  memoryWorkingSetBytes?: number;
  /** The smallest `memory.max` from the group to the root (v2), `memory.stat` hierarchical_memory_limit (v1); Infinity: no limit. */
  memoryMaxBytes?: number;
  /** `memory.high` (v2 only); Infinity: no limit. */
  memoryHighBytes?: number;
  /** `memory.swap.current` (v2); `memory.stat` total_swap (v1). */
  swapUsageBytes?: number;
  /** The smallest `memory.swap.max` from the group to the root (v2); memory+swap limit less memory limit (v1); Infinity: no limit. */
  swapMaxBytes?: number;
  /** The oom_kill count of `memory.events` (v2) or `memory.oom_control` (v1). */
  oomKills?: number;
  /** `pids.current` and `pids.max`; Infinity: no limit. */
  pidsCurrent?: number;
  pidsMax?: number;
  /**
   * Version 2's `cpu.pressure`, `memory.pressure` and `io.pressure`: seconds
   * some task of the group waited (`some`), and all its tasks stalled at once
   * (`full`).
   */
  cpuPressureWaitingSeconds?: number;
  cpuPressureStalledSeconds?: number;
  memoryPressureWaitingSeconds?: number;
  memoryPressureStalledSeconds?: number;
  ioPressureWaitingSeconds?: number;
  ioPressureStalledSeconds?: number;
}

/** Every line of `/proc/vmstat` under the kernel's name; empty when the file is missing. */
export type VmstatCounters = Record<string, number>;

/**
 * The counters of `/proc/net/netstat`, `/proc/net/snmp` and
 * `/proc/net/snmp6`, named `<Prefix>_<Name>` (`TcpExt_SyncookiesSent`,
 * `Tcp_MaxConn`, `Ip6_InOctets`: the snmp6 names split after their first "6").
 */
export type NetstatCounters = Record<string, number>;

/**
 * `/proc/net/sockstat` and `sockstat6`: `sockets_used`, then
 * `<PROTOCOL>_<key>` (`TCP_inuse`, `TCP6_inuse`, `FRAG_memory`) and
 * `<PROTOCOL>_mem_bytes`, the pages of `mem` in bytes.
 */
export type SockstatCounters = Record<string, number>;

/** `/proc/sys/fs/file-nr`: file handles allocated, and the most the kernel allocates. */
export interface FilefdCounters {
  allocated?: number;
  maximum?: number;
}

/** `/proc/sys/kernel/random/entropy_avail` and `poolsize`. */
export interface EntropyCounters {
  availableBits?: number;
  poolSizeBits?: number;
}

/**
 * The connection tracker: `nf_conntrack_count` and `nf_conntrack_max`, and
 * `/proc/net/stat/nf_conntrack`'s columns added up over the processors.
 * Absent without the tracker.
 */
export interface ConntrackCounters {
  entries?: number;
  entriesLimit?: number;
  found?: number;
  invalid?: number;
  ignore?: number;
  insert?: number;
  insertFailed?: number;
  drop?: number;
  earlyDrop?: number;
  searchRestart?: number;
}

/** One line of `/proc/net/softnet_stat` (one per online processor, in order). */
export interface SoftnetCounters {
  processed: number;
  dropped: number;
  timesSqueezed: number;
}

/** Bytes queued on every UDP socket of `/proc/net/udp` and `udp6`, added up. */
export interface UdpQueuesCounters {
  v4Tx?: number;
  v4Rx?: number;
  v6Tx?: number;
  v6Rx?: number;
}

/** The entries of `/proc/net/arp` of one interface. */
export interface ArpCounters {
  device: string;
  entries: number;
}

/**
 * `/proc/pressure/{cpu,memory,io}`: seconds some task waited (`some`), and
 * all non-idle tasks stalled at once (`full`), since boot. Absent on a kernel
 * without pressure information.
 */
export interface PressureCounters {
  cpuWaitingSeconds?: number;
  cpuStalledSeconds?: number;
  memoryWaitingSeconds?: number;
  memoryStalledSeconds?: number;
  ioWaitingSeconds?: number;
  ioStalledSeconds?: number;
}

/** An XFS file system (`/sys/fs/xfs/<device>/stats/stats`): its counters since it was mounted. */
export interface XfsCounters {
  /** The block device, "sda1". */
  device: string;
  stats: XfsStats;
}

/**
 * The counts of an XFS stats file; one is absent when the file has no line
 * for it (an older kernel). `vnodesActive` is the vnodes in memory now, the
 * rest only grow.
 */
export interface XfsStats {
  extentsAllocated?: number;
  blocksAllocated?: number;
  extentsFreed?: number;
  blocksFreed?: number;
  allocationBtreeLookups?: number;
  allocationBtreeCompares?: number;
  allocationBtreeRecordsInserted?: number;
  allocationBtreeRecordsDeleted?: number;
  blockMapReads?: number;
  blockMapWrites?: number;
  blockUnmaps?: number;
  extentListInsertions?: number;
  extentListDeletions?: number;
  extentListLookups?: number;
  extentListCompares?: number;
  blockMapBtreeLookups?: number;
  blockMapBtreeCompares?: number;
  blockMapBtreeRecordsInserted?: number;
  blockMapBtreeRecordsDeleted?: number;
  directoryLookups?: number;
  directoryCreates?: number;
  directoryRemoves?: number;
  directoryGetdents?: number;
  inodeAttempts?: number;
  inodeFound?: number;
  inodeRecycled?: number;
  inodeMissed?: number;
  inodeDuplicates?: number;
  inodeReclaims?: number;
  inodeAttributeChanges?: number;
  writeCalls?: number;
  readCalls?: number;
  vnodesActive?: number;
  vnodeAllocations?: number;
  vnodeGets?: number;
  vnodeHolds?: number;
  vnodeReleases?: number;
  vnodeReclaims?: number;
  vnodeRemoves?: number;
}

/** A Btrfs file system (`/sys/fs/btrfs/<uuid>/`): its space and its devices. */
export interface BtrfsCounters {
  uuid: string;
  /** "" when it has none. */
  label: string;
  /** The global reserve (`allocation/global_rsv_size`). */
  globalReserveBytes?: number;
  blockGroups: BtrfsBlockGroupCounters[];
  devices: BtrfsDeviceCounters[];
}

/** A kind of block group (`allocation/<type>/`). */
export interface BtrfsBlockGroupCounters {
  /** "data", "metadata" or "system". */
  type: string;
  /** `bytes_reserved`. */
  reservedBytes?: number;
  profiles: BtrfsProfileCounters[];
}

/** A profile of a kind of block group (`allocation/<type>/<profile>/`). */
export interface BtrfsProfileCounters {
  /** "single", "dup", "raid1", "raid1c3", "raid5", ... */
  profile: string;
  /** `total_bytes`, `used_bytes`. */
  sizeBytes: number;
  usedBytes: number;
  /** Bytes written on the devices per byte stored; absent for a profile of unknown layout. */
  ratio?: number;
}

/** A device of a Btrfs file system (`devices/<name>/size`, sectors × 512). */
export interface BtrfsDeviceCounters {
  device: string;
  sizeBytes: number;
}

/**
 * A bcache cache set (`/sys/fs/bcache/<uuid>/`), its backing and cache
 * devices. Sizes bcache writes with a binary unit ("19.5k") are read as
 * written: 19.5 × 1024. A figure whose file is missing or unreadable is absent.
 */
export interface BcacheCounters {
  uuid: string;
  averageKeySizeSectors?: number;
  btreeCacheSizeBytes?: number;
  cacheAvailablePercent?: number;
  congested?: number;
  rootUsagePercent?: number;
  treeDepth?: number;
  /** `internal/`. */
  activeJournalEntries?: number;
  btreeNodes?: number;
  btreeReadAverageSeconds?: number;
  cacheReadRaces?: number;
  backingDevices: BcacheBackingCounters[];
  cacheDevices: BcacheCacheCounters[];
}

/** A backing device (`bdev<N>`): `dirty_data`, `writeback_rate_debug`, `stats_total/`. */
export interface BcacheBackingCounters {
  /** "bdev0". */
  device: string;
  dirtyDataBytes?: number;
  dirtyTargetBytes?: number;
  writebackRateBytesPerSecond?: number;
  writebackRateProportionalTerm?: number;
  writebackRateIntegralTerm?: number;
  writebackChange?: number;
  bypassedBytes?: number;
  cacheHits?: number;
  cacheMisses?: number;
  cacheBypassHits?: number;
  cacheBypassMisses?: number;
  cacheMissCollisions?: number;
  cacheReadaheads?: number;
}

/** A cache device (`cache<N>`). */
export interface BcacheCacheCounters {
  /** "cache0". */
  device: string;
  ioErrors?: number;
  metadataWrittenBytes?: number;
  writtenBytes?: number;
}

/**
 * A kstat table of the ZFS module (`/proc/spl/kstat/zfs/<table>`): its
 * 64-bit figures (kstat types 3 and 4) under the kernel's names. The tables
 * read are abdstats, arcstats, dmu_tx, dnodestats, fm, vdev_cache_stats,
 * vdev_mirror_stats, xuio_stats, zfetchstats and zil, those the machine has.
 */
export interface ZfsKstatCounters {
  /** "arcstats". */
  table: string;
  stats: Record<string, number>;
}

/**
 * The NFS client's counters of `/proc/net/rpc/nfs`; every figure absent on a
 * machine without the client.
 */
export interface NfsCounters {
  /** Network packets (sent and received), all and by transport. */
  packets?: number;
  udpPackets?: number;
  tcpPackets?: number;
  tcpConnections?: number;
  rpcCalls?: number;
  rpcRetransmissions?: number;
  rpcAuthRefreshes?: number;
  /**
   * The calls of each procedure of NFS version 2, 3 and 4, indexed by the
   * procedure's number; absent for a version the kernel does not count.
   */
  v2Calls?: number[];
  v3Calls?: number[];
  v4Calls?: number[];
}

/**
 * The NFS server's counters of `/proc/net/rpc/nfsd`; every figure absent on
 * a machine without the server, and a line's figures where the kernel does
 * not write it (the read-ahead cache, before 5.x kernels only).
 */
export interface NfsdCounters {
  /** The reply cache: answered from it, not in it, not kept in it. */
  replyCacheHits?: number;
  replyCacheMisses?: number;
  replyCacheNocache?: number;
  staleFileHandles?: number;
  diskBytesRead?: number;
  diskBytesWritten?: number;
  threads?: number;
  readAheadCacheSize?: number;
  readAheadCacheNotFound?: number;
  /** Network packets (sent and received), all and by transport. */
  packets?: number;
  udpPackets?: number;
  tcpPackets?: number;
  tcpConnections?: number;
  rpcCalls?: number;
  /** Calls refused: all, for their format, their credentials, the client. */
  rpcBadCalls?: number;
  rpcBadFormat?: number;
  rpcBadAuth?: number;
  rpcBadClient?: number;
  /** The calls of each procedure, by its number (NFSv4: NULL and COMPOUND). */
  v2Calls?: number[];
  v3Calls?: number[];
  v4Calls?: number[];
  /** The NFSv4 operations inside the compounds, by operation number (OP_ACCESS is 3). */
  v4Operations?: number[];
}

/**
 * The IP Virtual Server: the totals of `/proc/net/ip_vs_stats` (absent
 * without IPVS) and the real servers of `/proc/net/ip_vs`.
 */
export interface IpvsCounters {
  connections?: number;
  incomingPackets?: number;
  outgoingPackets?: number;
  incomingBytes?: number;
  outgoingBytes?: number;
  /** Every real server of every service, in the file's order. */
  backends: IpvsBackendCounters[];
}

/** A real server of an IPVS service. */
export interface IpvsBackendCounters {
  /** The service's protocol: "TCP", "UDP", "SCTP", or "FWM" for a firewall-mark service. */
  proto: string;
  /** The service's address and port; "" and 0 for a firewall-mark service. */
  localAddress: string;
  localPort: number;
  /** The service's firewall mark as the kernel writes it (eight hexadecimal digits); "" for the others. */
  localMark: string;
  remoteAddress: string;
  remotePort: number;
  weight: number;
  activeConnections: number;
  inactiveConnections: number;
}

/**
 * A Fibre Channel host adapter of `/sys/class/fc_host/<host>/`: its
 * attributes as the kernel writes them (absent where the driver has no such
 * file), and its `statistics/` counters by file name, but for those the
 * driver does not count.
 */
export interface FibrechannelCounters {
  /** "host0" */
  host: string;
  /** "16 Gbit", "unknown" */
  speed?: string;
  /** "Online", "Linkdown", ... */
  portState?: string;
  portType?: string;
  symbolicName?: string;
  /** The identifiers in the kernel's hexadecimal: "0x2000e0071bce95f2". */
  nodeName?: string;
  portId?: string;
  portName?: string;
  fabricName?: string;
  /** Seconds, as written. */
  devLossTmo?: string;
  supportedClasses?: string;
  supportedSpeeds?: string;
  /** { rx_frames: 3, invalid_crc_count: 2, ... } */
  statistics: { [file: string]: number };
}

/** One line of the mount table with the space statvfs gives for it. */
export interface FilesystemCounters {
  /** The mount table's fields, escapes decoded. */
  device: string;
  mountPoint: string;
  fsType: string;
  readOnly: boolean;
  /** Absent, with `error` set, when the file system could not be asked. */
  sizeBytes?: number;
  freeBytes?: number;
  /** Free to unprivileged users. */
  availableBytes?: number;
  files?: number;
  filesFree?: number;
  /**
   * Why there are no figures: "timeout" (a network file system that did not
   * answer within the deadline, or one still not answering a question asked
   * earlier), or the errno name of the failed statvfs ("EACCES").
   */
  error?: string;
}

/** One line of `/proc/diskstats`; bytes are sectors × 512. */
export interface DiskCounters {
  device: string;
  major: number;
  minor: number;
  readsCompleted: number;
  readsMerged: number;
  readBytes: number;
  readSeconds: number;
  writesCompleted: number;
  writesMerged: number;
  writtenBytes: number;
  writeSeconds: number;
  ioInProgress: number;
  ioSeconds: number;
  ioWeightedSeconds: number;
  /** Kernels from 4.18 on. */
  discardsCompleted?: number;
  discardsMerged?: number;
  discardedBytes?: number;
  discardSeconds?: number;
  /** Kernels from 5.5 on. */
  flushesCompleted?: number;
  flushSeconds?: number;
  /**
   * What udev's database (`/run/udev/data/b<major>:<minor>`) says of the
   * device, where it keeps one: ID_MODEL, ID_PATH, ID_REVISION,
   * ID_SERIAL_SHORT and ID_WWN.
   */
  model?: string;
  path?: string;
  revision?: string;
  serial?: string;
  wwn?: string;
}

/** One interface: `/proc/net/dev` counters and `/sys/class/net/<device>/` state. */
export interface NetworkCounters {
  device: string;
  /** `operstate` is "up"; absent when the state cannot be read. */
  up?: boolean;
  /** `operstate` as written ("up", "down", "unknown", ...). */
  operState?: string;
  carrier?: boolean;
  mtu?: number;
  /** Link speed in bytes per second (`speed` Mbit/s × 125000), where the driver knows it. */
  speedBytes?: number;
  /** `address`: the hardware address ("02:42:ac:11:00:02"). */
  address?: string;
  /** `speed` as written, in Mbit/s: -1 when the driver does not know. */
  speedMbps?: number;
  /** `broadcast`: the broadcast hardware address. */
  broadcast?: string;
  /** `duplex`: "full", "half", "unknown"; absent when down. */
  duplex?: string;
  /** `ifalias`: "" when no alias is set. */
  ifalias?: string;
  /** `addr_assign_type` (NET_ADDR_*). */
  addressAssignType?: number;
  /** `carrier_changes`, `carrier_up_count`, `carrier_down_count`. */
  carrierChanges?: number;
  carrierUpChanges?: number;
  carrierDownChanges?: number;
  /** `dev_id`. */
  deviceId?: number;
  /** `dormant`: 1 or 0; absent when down. */
  dormant?: number;
  /** `flags`: the IFF_* bits. */
  flags?: number;
  /** `ifindex`, `iflink`, `link_mode`. */
  ifaceId?: number;
  ifaceLink?: number;
  ifaceLinkMode?: number;
  /** `name_assign_type` (NET_NAME_*); absent when unknown. */
  nameAssignType?: number;
  /** `netdev_group`. */
  netDevGroup?: number;
  /** `type` (ARPHRD_*): 1 Ethernet, 772 loopback. */
  protocolType?: number;
  /** `tx_queue_len`, in packets. */
  transmitQueueLength?: number;
  receiveBytes: number;
  receivePackets: number;
  receiveErrors: number;
  receiveDropped: number;
  receiveFifo: number;
  receiveFrame: number;
  receiveCompressed: number;
  receiveMulticast: number;
  transmitBytes: number;
  transmitPackets: number;
  transmitErrors: number;
  transmitDropped: number;
  transmitFifo: number;
  transmitCollisions: number;
  transmitCarrier: number;
  transmitCompressed: number;
  /** `statistics/rx_nohandler`: packets dropped for want of a protocol handler. */
  receiveNohandler?: number;
}

/** One `clocksource<N>` of /sys/devices/system/clocksource/. */
export interface ClockSourceCounters {
  /** N. */
  device: string;
  /** `available_clocksource`. */
  available: string[];
  /** `current_clocksource`. */
  current?: string;
}

/** The wall clock, the local time zone and the clock sources. */
export interface TimeCounters {
  /** CLOCK_REALTIME, seconds since the Unix epoch. */
  seconds: number;
  /** The local zone's abbreviation ("UTC", "CEST"). */
  zone?: string;
  /** Its offset east of UTC, in seconds. */
  zoneOffsetSeconds?: number;
  clockSources: ClockSourceCounters[];
}

/** adjtimex(2), asked only, in base units. */
export interface TimexCounters {
  /** adjtimex did not answer TIME_ERROR. */
  synchronised: boolean;
  offsetSeconds: number;
  frequencyAdjustmentRatio: number;
  maxErrorSeconds: number;
  estimatedErrorSeconds: number;
  /** The STA_* bits. */
  status: number;
  loopTimeConstant: number;
  tickSeconds: number;
  ppsFrequencyHertz: number;
  ppsJitterSeconds: number;
  ppsShiftSeconds: number;
  ppsStabilityHertz: number;
  ppsJitterCount: number;
  ppsCalibrationCount: number;
  ppsErrorCount: number;
  ppsStabilityExceededCount: number;
  taiOffsetSeconds: number;
}

/** os-release: each key's value as the shell reads it; absent without the key. */
export interface OsCounters {
  buildId?: string;
  id?: string;
  idLike?: string;
  imageId?: string;
  imageVersion?: string;
  name?: string;
  prettyName?: string;
  variant?: string;
  variantId?: string;
  version?: string;
  versionCodename?: string;
  versionId?: string;
  /** VERSION_ID's leading number ("22.04" is 22.04). */
  versionNumber?: number;
}

/** SELinux: 1 enforcing, 0 permissive, -1 disabled. */
export interface SelinuxCounters {
  enabled: boolean;
  configMode?: number;
  currentMode?: number;
}

/** uname(2), the uptime and the wall clock. */
export interface HostCounters {
  sysname: string;
  nodename: string;
  release: string;
  version: string;
  machine: string;
  domainname: string;
  /** `/proc/uptime`'s first figure. */
  uptimeSeconds?: number;
  /** The wall clock when the call read it, in seconds since the Unix epoch. */
  time: number;
}

/** The calling process. */
export interface ProcessCounters {
  pid: number;
  /** The figures of `/proc/self/stat`: each absent when its field is missing or not a number. */
  cpuUserSeconds?: number;
  cpuSystemSeconds?: number;
  residentBytes?: number;
  virtualBytes?: number;
  /** The data segment (`VmData` of `/proc/self/status`), which prom-client reports as the heap. */
  dataBytes?: number;
  threads?: number;
  /** Entries of `/proc/self/fd`. */
  openFds?: number;
  /** The soft limit of open descriptors; Infinity when unlimited. */
  maxFds?: number;
  /** Seconds since the Unix epoch. */
  startTime?: number;
  /** `/proc/self/io` read_bytes and write_bytes, where readable. */
  readBytes?: number;
  writtenBytes?: number;
  /** Page faults that needed no I/O (minflt) and that did (majflt), of `/proc/self/stat`. */
  minorFaults?: number;
  majorFaults?: number;
  /** Context switches the process chose (waiting) and was made to take, of `/proc/self/status`. */
  voluntaryContextSwitches?: number;
  involuntaryContextSwitches?: number;
}

/** An EDAC memory controller (`/sys/devices/system/edac/mc/mc<N>`): its error counts since its last reset. */
export interface EdacCounters {
  /** N of mc<N>. */
  controller: string;
  correctableErrors: number;
  uncorrectableErrors: number;
  /** The errors the driver could not place in a chip-select row (ce_noinfo_count, ue_noinfo_count). */
  unplacedCorrectableErrors: number;
  unplacedUncorrectableErrors: number;
  csrows: EdacCsrowCounters[];
}

/** A chip-select row of a memory controller (csrow<N>). */
export interface EdacCsrowCounters {
  csrow: string;
  correctableErrors: number;
  uncorrectableErrors: number;
}

/** A software RAID array of `/proc/mdstat`, as the kernel describes it. */
export interface MdCounters {
  device: string;
  /** "active", not "inactive". */
  active: boolean;
  /** "raid1", "raid0", "linear", ...; "" for an inactive array. */
  personality: string;
  /** Member devices, and those marked faulty (F) and spare (S). */
  components: number;
  faulty: number;
  spare: number;
  /** The personality's [raid disks/working disks], where it writes them (not raid0, linear). */
  raidDisks?: number;
  workingDisks?: number;
  sizeBytes?: number;
  /** A resync, recovery, check or reshape: its action, whether it waits to start, how far it is. */
  syncAction?: string;
  syncWaiting: boolean;
  syncDoneBytes?: number;
}

/** An NVMe controller of `/sys/class/nvme`. */
export interface NvmeCounters {
  device: string;
  model?: string;
  serial?: string;
  firmwareRevision?: string;
  /** "live", "resetting", "connecting", "dead", ... */
  state?: string;
}

/** An InfiniBand adapter of `/sys/class/infiniband`. */
export interface InfinibandCounters {
  device: string;
  boardId?: string;
  firmwareVersion?: string;
  hcaType?: string;
  ports: InfinibandPortCounters[];
}

/** A port of an InfiniBand adapter. */
export interface InfinibandPortCounters {
  port: number;
  /** 4 and "ACTIVE" of "4: ACTIVE". */
  stateId?: number;
  state?: string;
  /** 5 and "LinkUp" of "5: LinkUp". */
  physicalStateId?: number;
  physicalState?: string;
  rateBytesPerSecond?: number;
  /** The files of `counters/` and `counters_ext/` as written: port_rcv_data and port_xmit_data count units of 4 octets. */
  counters: { [file: string]: number };
  countersExt: { [file: string]: number };
}

/** A bonding master of `/sys/class/net/bonding_masters`. */
export interface BondingCounters {
  master: string;
  slaves: { slave: string; /** "up", "down", ... */ miiStatus?: string }[];
}

/** The `*.prom` files of `textfileDirectory`, unparsed; nothing without a directory. */
export interface TextfileCounters {
  directory: string;
  /** Why the directory could not be read ("ENOENT", "EACCES"). */
  error?: string;
  files: TextFileCounters[];
}

/** A `*.prom` file: its text and whole seconds of modification time, or why it was not read. */
export interface TextFileCounters {
  name: string;
  text: string;
  mtime?: number;
  error?: string;
}

/** One process of the process table (threads are not listed). */
export interface ProcessEntry {
  pid: number;
  ppid: number;
  name: string;
  /** The state letter of `/proc/<pid>/stat` ("R", "S", "D", "Z", ...). */
  state: string;
  cpuUserSeconds: number;
  cpuSystemSeconds: number;
  residentBytes: number;
  threads: number;
  /** Seconds since the Unix epoch. */
  startTime: number;
}

/**
 * A source of a group that gave no figures: it could not be read, or its text
 * is not in its format. A figure the machine does not have (no swap, no
 * control group) is absent, and no failure.
 */
export interface CounterFailure {
  group: CounterGroup;
  /** The failed call's errno name ("ENOENT", "EACCES", "EMFILE"), or "EPARSE": read, but not in its format. */
  code: string;
  /** The file ("/proc/stat", "/sys/class/net"), or the system call ("uname", "clock_gettime"). */
  path: string;
}

/**
 * One sensor file of a hwmon chip ("temp1_input": sensor "temp1", type
 * "temp", property "input"). `value` is in `unit`: "celsius", "volts",
 * "amps", "watt", "joule", "rpm", "seconds", "ratio" (humidity), or "" for
 * a flag, state or count as the driver writes it. A "label" file has
 * `label` and no value.
 */
export interface HwmonSensorCounters {
  sensor: string;
  type: string;
  /** "" for a file without one ("pwm1", "beep_enable"). */
  property: string;
  unit: string;
  value?: number;
  label?: string;
}

/** A chip of `/sys/class/hwmon`. */
export interface HwmonChipCounters {
  /** Named after the device it sits on ("platform_coretemp_0"), stable across boots. */
  chip: string;
  /** Its `name` file, cleaned ("coretemp"). */
  chipName?: string;
  sensors: HwmonSensorCounters[];
}

export interface ThermalZoneCounters {
  /** N of thermal_zoneN. */
  zone: string;
  type: string;
  celsius: number;
  policy?: string;
  mode?: string;
}

export interface CoolingDeviceCounters {
  /** N of cooling_deviceN. */
  name: string;
  type: string;
  curState: number;
  maxState: number;
}

/** `/sys/class/thermal`. */
export interface ThermalCounters {
  zones: ThermalZoneCounters[];
  coolingDevices: CoolingDeviceCounters[];
}

/** A processor's cpufreq clocks in hertz, each absent when its file is (cpuinfo_cur_freq needs root). */
export interface CpufreqCounters {
  cpu: string;
  frequencyHertz?: number;
  frequencyMaxHertz?: number;
  frequencyMinHertz?: number;
  scalingFrequencyHertz?: number;
  scalingFrequencyMaxHertz?: number;
  scalingFrequencyMinHertz?: number;
  governor?: string;
  driver?: string;
}

/**
 * A supply of `/sys/class/power_supply`: `figures` under the kernel's
 * attribute names in its units (µA, µAh, µV, µW, µWh, tenths of a degree
 * Celsius, percent, seconds), and its words.
 */
export interface PowerSupplyCounters {
  name: string;
  figures: { [attribute: string]: number };
  capacityLevel?: string;
  chargeType?: string;
  health?: string;
  manufacturer?: string;
  modelName?: string;
  serialNumber?: string;
  status?: string;
  technology?: string;
  type?: string;
  usbType?: string;
  scope?: string;
}

/** A "cpuN" line of `/proc/schedstat`. */
export interface SchedstatCounters {
  cpu: string;
  runningSeconds: number;
  waitingSeconds: number;
  timeslices: number;
}

/** Seconds each group asked for took to read; a group not asked for is absent. */
export type CounterDurations = { [G in CounterGroup]?: number };

/**
 * The record: one property per group asked for, in this order, then
 * `failures` and `durations`.
 */
export type Counters = { [G in CounterGroup]?: CounterParts[G] } & {
  /** The sources that failed, in the order of the groups; empty when none did. */
  failures: CounterFailure[];
  durations: CounterDurations;
};

export interface ReadCountersOptions {
  /** Milliseconds to wait for a network file system's statvfs; 1000 by default. */
  filesystemTimeout?: number;
  /**
   * The directory the kernel's files are read under instead of `/` (`/proc`
   * as `<root>/proc`, ...): a host's root bound into a container. Absolute.
   */
  root?: string;
  /** Mount points listed without asking their statvfs (no space figures). */
  unaskedMounts?: readonly string[];
  /** Interfaces listed without reading their state in `/sys/class/net`. */
  unreadInterfaces?: readonly string[];
  /** Block devices listed without reading their udev record (no model, serial, ...). */
  undescribedDevices?: readonly string[];
  /** The directory of the `textfile` group's `*.prom` files. */
  textfileDirectory?: string;
}

/** The groups read when none are named: every one but `processes`. */
export type DefaultCounterGroup = Exclude<CounterGroup, 'processes'>;

/**
 * The record of a call that asked for the groups `G`: each of them present.
 * Asked through an array of any group (`CounterGroup[]`), no group is known
 * to be there, and every one is optional as in `Counters`.
 */
export type CountersOf<G extends CounterGroup> = CounterGroup extends G
  ? Counters
  : Omit<Counters, G> & { [K in G]-?: Exclude<Counters[K], undefined> };

/**
 * Reads the groups asked for (every one but `processes` when `groups` is
 * left out). Throws a TypeError for a name that is not a group.
 */
export declare function readCounters<G extends CounterGroup = DefaultCounterGroup>(
  groups?: readonly G[],
  options?: ReadCountersOptions,
): CountersOf<G>;

/**
 * `/sys/class/dmi/id`: what the firmware says of the machine, each file's text
 * trimmed ("" for a blank one). A file the kernel lacks, or one only root may
 * read (`board_serial`, `chassis_serial`, `product_serial`, `product_uuid`), is absent.
 */
export interface DmiCounters {
  biosDate?: string;
  biosRelease?: string;
  biosVendor?: string;
  biosVersion?: string;
  boardAssetTag?: string;
  boardName?: string;
  boardSerial?: string;
  boardVendor?: string;
  boardVersion?: string;
  chassisAssetTag?: string;
  chassisSerial?: string;
  /** The SMBIOS chassis type, a number: "3" desktop, "10" notebook, "17" main server chassis, ... */
  chassisType?: string;
  chassisVendor?: string;
  chassisVersion?: string;
  productFamily?: string;
  productName?: string;
  productSerial?: string;
  productSku?: string;
  productUuid?: string;
  productVersion?: string;
  /** `sys_vendor`. */
  systemVendor?: string;
}

/**
 * A SCSI tape drive, `/sys/class/scsi_tape/st<N>/stats` (one entry per drive, not per mode).
 * A figure whose file is missing or unreadable is absent.
 */
export interface TapeCounters {
  /** "st0". */
  device: string;
  /** Requests in flight. */
  ioNow?: number;
  /** Seconds spent on all requests (`io_ns` ÷ 10^9). */
  ioSeconds?: number;
  /** Requests other than reads and writes. */
  otherIos?: number;
  readBytes?: number;
  reads?: number;
  readSeconds?: number;
  /** Reads and writes that moved less than asked. */
  residuals?: number;
  writtenBytes?: number;
  writes?: number;
  writeSeconds?: number;
}

/** A RAPL zone of `/sys/class/powercap` (the processor's energy counters). */
export interface RaplCounters {
  /** Its directory: "intel-rapl:0", "intel-rapl:0:1", "intel-rapl-mmio:0". */
  zone: string;
  /** Its `name`: "package-0", "core", "uncore", "dram", "psys". */
  name: string;
  /** `energy_uj` ÷ 10^6, since the counter last wrapped; absent when only root may read it (kernels since 5.10). */
  joules?: number;
}

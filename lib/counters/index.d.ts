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

// Types of the add-on's functions and the records they return. Every call
// reads the machine afresh and blocks the calling thread until it is done.

/** The processor. */
export interface CpuInfo {
  /** Model name of the first processor, for example "AMD EPYC 7B13"; "" when the kernel names none. */
  modelName: string;
  /** Physical cores, summed over packages; the logical count when the kernel does not say. */
  physicalCores: number;
  /** Processors this process may use: the affinity mask, lowered to a container's CPU quota. */
  logicalCores: number;
  /** Current clock of the first processor, GHz (a single-precision value: 2.4 shows as 2.4000000953674316); 0 when unknown. */
  frequency: number;
  /** Whole-machine processor usage over the 200 ms of the call, a whole number from 0 to 100. */
  usage?: number;
}

/**
 * The first graphics adapter: NVIDIA device 0 through NVML when the library
 * is installed, else the first display adapter of `lspci -v`.
 */
export interface GpuInfo {
  /** The adapter's name: NVML's, or the third ':'-separated piece of its `lspci` heading ("Unknown GPU" when that has fewer than two ':'). */
  model: string;
  /** Memory size: MiB with two decimals from NVML (a single-precision value); from `lspci` the number of a line like "Memory: 256M", as written, and only when there is one. */
  memoryTotal?: number;
  /** Memory in use, MiB with two decimals; NVML only. */
  memoryUsed?: number;
  /** Memory free, MiB with two decimals; NVML only. */
  memoryFree?: number;
  /** Utilization in percent, 0 to 100; NVML only, when the device reports it. */
  usage?: number;
}

/** The host and its operating system. */
export interface HostInfo {
  /** The kernel's host name, or "Unknown". */
  hostName: string;
  /** NAME of /etc/os-release (else DISTRIB_ID of /etc/lsb-release), or "Unknown". */
  osName: string;
  /** VERSION_ID of /etc/os-release (else DISTRIB_RELEASE of /etc/lsb-release), or "Unknown". */
  osVersion: string;
  /** Always "linux". */
  osType: string;
  /** The kernel's machine name, for example "x86_64" or "aarch64". */
  arch: string;
  /** The instant the machine booted, to the second. */
  bootTime: Date;
  /** Seconds since boot. */
  uptime: number;
}

/** One mounted file system. Space in whole GiB (bytes >> 30, truncated). */
export interface DiskDetail {
  /** Device field of the mount table, for example "/dev/nvme0n1p2". */
  name: string;
  /** Mount point, with the kernel's escapes (\040 and the like) decoded. */
  mount: string;
  /** Total space, GiB (f_blocks × f_frsize >> 30). */
  totalSpace: number;
  /** `totalSpace` − `freeSpace`, GiB. */
  usedSpace: number;
  /** Space available to unprivileged users, GiB (f_bavail × f_frsize >> 30). */
  freeSpace: number;
  /** `usedSpace` ÷ `totalSpace` in percent, a whole number; 0 below 1 GiB. */
  usage: number;
}

/** The mounted file systems, their totals, and the bytes processes moved during the call. */
export interface DiskInfo {
  /** Sum of the `totalSpace` of `disks`, GiB. */
  totalSpace: number;
  /** Sum of the `usedSpace` of `disks`, GiB. */
  totalUsedSpace: number;
  /** Sum of the `freeSpace` of `disks`, GiB. */
  totalFreeSpace: number;
  /** `totalUsedSpace` ÷ `totalSpace` in percent, not rounded; 0 without any space. */
  totalUsage: number;
  /** KiB all processes had read from storage between two back-to-back samples (not per second), a whole number. */
  readSpeed: number;
  /** KiB all processes had written to storage between the two samples, a whole number. */
  writeSpeed: number;
  /** Local file systems in mount-table order; pseudo, memory and network file systems are left out. */
  disks: DiskDetail[];
}

/** Physical memory and swap space. Sizes in MiB (bytes >> 20), shares in percent. */
export interface MemoryInfo {
  /** Physical memory, MiB. */
  total: number;
  /** Share of physical memory in use, 0 to 100 (a single-precision value). */
  usage: number;
  /** Physical memory in use (total less available), MiB. */
  used: number;
  /** `total` − `used`, MiB. */
  free: number;
  /** Swap space, MiB. The four swap properties exist only when there is at least 1 MiB of swap. */
  swapTotal?: number;
  /** Swap space in use, MiB. */
  swapUsed?: number;
  /** `swapTotal` − `swapUsed`, MiB. */
  swapFree?: number;
  /** Share of swap space in use, 0 to 100. */
  swapUsage?: number;
}

/** An address of a network interface. */
export interface IpInfo {
  /** IPv4 in dotted decimal, or IPv6 in the canonical form of RFC 5952 ("fe80::1c2b:3cff:fe4d:5e6f", "::ffff:192.0.2.1"), without a scope suffix. */
  ipAddress: string;
  /** The prefix length in bits (24, 64), not a dotted mask; 0 when the netmask is missing or not contiguous. */
  netmask: number;
}

/** A network interface with its traffic. */
export interface NetworkInfo {
  /** The interface's name in /sys/class/net, for example "eth0". */
  name: string;
  /** Its IPv4 and IPv6 addresses, each once; an address on an alias label (eth0:1) counts for the interface. Empty when it has none. */
  ipInfo: IpInfo[];
  /** Bytes sent during the call's 100 ms pause, as KiB/s with two decimals. */
  upload: number;
  /** Bytes received during the call's 100 ms pause, as KiB/s with two decimals. */
  download: number;
  /** Bytes sent since the kernel's counter started, MiB with two decimals. */
  totalUpload: number;
  /** Bytes received since the kernel's counter started, MiB with two decimals. */
  totalDownload: number;
  /** Hardware address, lower-case hexadecimal ("00:1a:2b:3c:4d:5e"); "00:00:00:00:00:00" when it has none. */
  macAddr: string;
}

/** A process or thread, with its children and threads. */
export interface ProcessInfo {
  /** Process or thread identifier. */
  pid: number;
  /** Command name from its stat file (at most 15 bytes for most processes), or "Unknown". */
  name: string;
  /** Child processes and the process's threads other than its main thread, in no set order; absent when there are none. */
  subList?: ProcessInfo[];
  /** Start, seconds since the Unix epoch. */
  startTime: number;
  /** Seconds from `startTime` to the call. */
  runTime: number;
  /** Never set: a share of processor time needs two readings apart, and the call takes one. */
  cpuUsage?: number;
  /** Resident memory in percent of MemTotal, two decimals (a single-precision value: 0.61 shows as 0.6100000143051147). */
  memoryUsage?: number;
  /** Resident memory, MiB, not rounded. */
  usedMemory: number;
}

/** Samples /proc/stat twice, 200 ms apart: blocks the calling thread for about 201 ms. */
export function getCpuInfo(): CpuInfo;

/**
 * Loads NVML and asks it about device 0; without it, runs `lspci -v` and waits for it (without a time
 * limit). `null` when neither names an adapter.
 */
export function getGpuInfo(): GpuInfo | null;

/** Reads the host name, the release files, /proc/stat and /proc/uptime (about 35 µs). */
export function getHostInfo(): HostInfo;

/**
 * Samples every process's io counters twice back to back, reads /proc/mounts
 * and asks statvfs of each listed mount (about 2.5 ms with 170 processes).
 */
export function getDiskInfo(): DiskInfo;

/** Reads /proc/meminfo. Costs one small kernel file read (about 15 µs). */
export function getMemoryInfo(): MemoryInfo;

/**
 * Every network interface, in the kernel's index order (as `ip link` lists them). Reads the counters
 * twice, 100 ms apart: blocks the calling thread for about 100 ms.
 */
export function getNetworkInfo(): NetworkInfo[];

/**
 * The interface in use: the first, in index order, that is not a loopback by its name, has an IPv4
 * address and moved traffic during the 100 ms pause; else the first such that was idle; else a
 * placeholder named "Unknown" with no addresses and zero figures. Blocks for about 100 ms.
 */
export function getCurrentNetwork(): NetworkInfo;

/**
 * The process or thread `pid` with the tree under it, or a record named "Unknown"
 * with zero figures when there is none. `pid` is read as an unsigned 32-bit
 * integer (-1 is 4294967295, 12.9 is 12); a non-Number throws an Error with
 * `code` "NumberExpected". Reads the stat of every process (about 3 ms with 170 processes).
 */
export function getProcessInfo(pid: number): ProcessInfo;

/** `getProcessInfo(process.pid)`: this process with its threads and children. */
export function getCurrentProcessInfo(): ProcessInfo;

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

import addon, { getCpuInfo, getHostInfo, getMemoryInfo } from 'system_info_node';
import type { CpuInfo, HostInfo, MemoryInfo } from 'system_info_node';

type Every<T> = { [K in keyof T]-?: unknown };

// The default import is the object of functions, and so is the namespace.
const exportsUsed: Every<typeof addon> = {
  getCpuInfo: addon.getCpuInfo === getCpuInfo,
  getHostInfo: addon.getHostInfo === getHostInfo,
  getMemoryInfo: addon.getMemoryInfo === getMemoryInfo,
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

export const used = [exportsUsed, cpuUsed, hostUsed, memoryUsed];

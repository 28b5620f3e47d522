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

export const used = [
  exportsUsed,
  cpuUsed,
  hostUsed,
  memoryUsed,
  gpuUsed,
  diskUsed,
  diskDetailUsed,
  networkUsed,
  processUsed,
];

// The exporters: the Prometheus exposition, its prom-client registration and
// HTTP handler, and the OpenTelemetry instruments.
import * as prometheus from 'system_info_node/prometheus';
import { HostMetrics } from 'system_info_node/opentelemetry';
import type { PrometheusOptions } from 'system_info_node/prometheus';
import type { HostMetricsOptions } from 'system_info_node/opentelemetry';

const prometheusOptions = {
  process: false,
  mountPointsExclude: /^\/(proc|sys)($|\/)/,
  fsTypesExclude: null,
  diskDevicesExclude: prometheus.defaultExclusions.diskDevicesExclude,
  netDevicesExclude: /^lo$/,
  netClassDevicesExclude: null,
  filesystemTimeout: 500,
} satisfies PrometheusOptions & Every<PrometheusOptions>;
export const exposition: Promise<string> = prometheus.metrics(prometheusOptions);
export const contentType: string = prometheus.contentType;
export const rendered: string = prometheus.render({ cpu: { cpus: [] } }, { process: false });
const listener = prometheus.handler({ netDevicesExclude: null });
listener({ url: '/metrics', method: 'GET' }, { writeHead: () => undefined, end: () => undefined, destroyed: false });
export const registered: string[] = prometheus.register({ registerMetric() {} }, { process: false });

const hostMetricsOptions = {
  meterProvider: { getMeter: () => ({}) },
  name: 'my-service',
  process: true,
  mountPointsExclude: null,
  fsTypesExclude: null,
  diskDevicesExclude: null,
  netDevicesExclude: /^lo$/,
  filesystemTimeout: 1000,
} satisfies HostMetricsOptions & Every<HostMetricsOptions>;
const hostMetrics = new HostMetrics(hostMetricsOptions);
hostMetrics.start();
hostMetrics.stop();

// Readings of optional properties as if always present. Each line marked
// `error TSnnnn` must fail --strict compilation with that code, and no other
// line may fail (test/js/types.test.js), so the file fails to compile for
// these reasons and no other.

import { getCpuInfo, getCurrentProcessInfo, getGpuInfo, getMemoryInfo } from 'system_info_node';

const memory = getMemoryInfo();
const swapMiB: number = memory.swapTotal; // error TS2322
const swapShare = memory.swapUsage.toFixed(1); // error TS18048
const cpu = getCpuInfo();
const idle: number = 100 - cpu.usage; // error TS18048

const own = getCurrentProcessInfo();
const threads: number = own.subList.length; // error TS18048
const share: number = own.memoryUsage; // error TS2322
const gpu = getGpuInfo();
const model: string = gpu.model; // error TS18047
const busy: number = getGpuInfo()!.usage; // error TS2322

export const misused = [swapMiB, swapShare, idle, threads, share, model, busy];

import { readCounters, type CounterGroup } from 'system_info_node/counters';

const counters = readCounters(['cpu', 'cgroup']);
const switches = counters.cpu.contextSwitches;
const notAsked = counters.memory.MemTotal; // error TS18048
const asAnyGroup = readCounters(['cpu'] as CounterGroup[]).cpu.cpus; // error TS2532
const limit: number = counters.cgroup!.memoryMaxBytes; // error TS2322
const unknownGroup = readCounters(['cpus']); // error TS2820
import * as promised from 'system_info_node/promises';
const unread = promised.readCounters(['disks']).disks; // error TS2339
const unknownPromised = promised.readCounters(['disk']); // error TS2820

// The exporters: exclusions are RegExps, the exposition is a Promise.
import * as prometheus from 'system_info_node/prometheus';
import { HostMetrics } from 'system_info_node/opentelemetry';
const text: string = prometheus.metrics(); // error TS2322
const exclusion = prometheus.render({}, { netDevicesExclude: '^lo$' }); // error TS2322
const hostMetrics = new HostMetrics({ meterProvider: {} }); // error TS2741
export const misusedExporters = [text, exclusion, hostMetrics];

// Readings of optional properties as if always present. Each line marked
// `error TSnnnn` must fail --strict compilation with that code, and no other
// line may fail (test/js/types.test.js), so the file fails to compile for
// these reasons and no other.

import { getCpuInfo, getMemoryInfo } from 'system_info_node';

const memory = getMemoryInfo();
const swapMiB: number = memory.swapTotal; // error TS2322
const swapShare = memory.swapUsage.toFixed(1); // error TS18048
const cpu = getCpuInfo();
const idle: number = 100 - cpu.usage; // error TS18048

export const misused = [swapMiB, swapShare, idle];

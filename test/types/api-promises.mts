// The example of docs/API.md's promise form as a reader copies it, in its
// ES module form (test/js/types.test.js checks that it is the example).
import { getCpuInfo, getNetworkInfo, readCounters } from 'system_info_node/promises';
const [cpu, interfaces] = await Promise.all([getCpuInfo(), getNetworkInfo()]);
const { disks } = await readCounters(['disks']);

export const read = [cpu.usage, interfaces.length, disks.length];

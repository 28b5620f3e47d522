// The example of docs/API.md's Counters section as a reader copies it, in
// its ES module form (test/js/types.test.js checks that it is the example).
import { readCounters } from 'system_info_node/counters';

const { cpu, filesystems } = readCounters(['cpu', 'filesystems'], { filesystemTimeout: 500 });
const busy = cpu.cpus.reduce((s, c) => s + (c.user ?? 0) + (c.system ?? 0), 0);

export const read = [filesystems.length, busy];

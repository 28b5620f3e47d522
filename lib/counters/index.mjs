// The counters for `import`: the same module as `require`, loaded once.
import { createRequire } from 'node:module';

const counters = createRequire(import.meta.url)('./index.js');

export default counters;
export const { readCounters } = counters;

// The promise form for `import`: the same pool as `require`, loaded once.
import { createRequire } from 'node:module';

const promises = createRequire(import.meta.url)('./index.js');

export default promises;
export const {
  getCpuInfo,
  getGpuInfo,
  getHostInfo,
  getDiskInfo,
  getMemoryInfo,
  getNetworkInfo,
  getProcessInfo,
  getCurrentNetwork,
  getCurrentProcessInfo,
  readCounters,
} = promises;

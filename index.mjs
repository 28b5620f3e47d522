// `import` of the package: the very object `require` gives (one add-on, loaded
// once), as the default export and as one named export per function.
import { createRequire } from 'node:module';

const addon = createRequire(import.meta.url)('./index.js');

export default addon;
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
} = addon;

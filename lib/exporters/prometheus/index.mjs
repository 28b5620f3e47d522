// The Prometheus exposition for `import`: the same module as `require`.
import { createRequire } from 'node:module';

const prometheus = createRequire(import.meta.url)('./index.js');

export default prometheus;
export const { metrics, render, register, handler, push, contentType, openMetricsContentType, defaultExclusions } = prometheus;

// The OpenTelemetry instruments for `import`: the same module as `require`.
import { createRequire } from 'node:module';

const opentelemetry = createRequire(import.meta.url)('./index.js');

export default opentelemetry;
export const { HostMetrics } = opentelemetry;

// The host's counters as observable instruments of the OpenTelemetry
// semantic conventions (system.*, process.*, container.*), recorded by one
// batch callback from one counters record per collection.

/** What HostMetrics needs of an @opentelemetry/api MeterProvider. */
export interface MeterProviderLike {
  getMeter(name: string, version?: string, options?: any): any;
}

export interface HostMetricsOptions {
  /** The meter provider; the global one of @opentelemetry/api when left out. */
  meterProvider?: MeterProviderLike;
  /** The meter's name; "system_info_node" by default. */
  name?: string;
  /** Record the process.* instruments of the calling process; true by default. */
  process?: boolean;
  /**
   * Also record system.cpu.utilization, system.memory.utilization,
   * system.filesystem.utilization and process.cpu.utilization (as the
   * deprecated host-metrics package did), measured from the collection
   * before; false by default.
   */
  utilization?: boolean;
  /** As the Prometheus options: the node exporter's defaults; null: none. */
  mountPointsExclude?: RegExp | null;
  fsTypesExclude?: RegExp | null;
  diskDevicesExclude?: RegExp | null;
  /** Interfaces left out; none by default. */
  netDevicesExclude?: RegExp | null;
  /** Milliseconds to wait for a network file system; 1000 by default. */
  filesystemTimeout?: number;
  /**
   * Read the counters in the batch callback itself, on the thread that
   * collects, rather than through the package's worker pool: a collection
   * then takes less time from start to end but more of that thread's time
   * (and up to filesystemTimeout for a network file system that hangs).
   * false by default.
   */
  synchronous?: boolean;
}

export declare class HostMetrics {
  constructor(options?: HostMetricsOptions);
  /** Creates the instruments and their batch callback; a second call does nothing. */
  start(): void;
  /** Removes the batch callback. */
  stop(): void;
}

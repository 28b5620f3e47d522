// The host's counters in the Prometheus text exposition format 0.0.4, under
// the node exporter's names (host), cAdvisor's (the control group) and
// prom-client's defaults (the calling process).
import type { Counters } from './counters';

export interface PrometheusOptions {
  /** Write the process_* families of the calling process; true by default. */
  process?: boolean;
  /** Mount points left out; the node exporter's default. null: none. */
  mountPointsExclude?: RegExp | null;
  /** File system types left out; the node exporter's default. null: none. */
  fsTypesExclude?: RegExp | null;
  /** Disks left out (partitions, loop and RAM disks by default). null: none. */
  diskDevicesExclude?: RegExp | null;
  /** Interfaces left out of the /proc/net/dev families; /^lo$/ by default. null: none. */
  netDevicesExclude?: RegExp | null;
  /** Interfaces left out of node_network_up, _info, _mtu_bytes, _speed_bytes, _carrier; none by default. */
  netClassDevicesExclude?: RegExp | null;
  /** Milliseconds to wait for a network file system; 1000 by default. */
  filesystemTimeout?: number;
  /**
   * Only these collectors, as the node exporter's collect[] filter: names of
   * node_scrape_collector_success's collectors ('cpu', 'meminfo', ...) or of
   * the counters' groups where they differ ('network', 'memory', ...). Only
   * the groups they need are read. Every collector when left out.
   */
  collect?: readonly string[];
  /**
   * Read the counters on the calling thread rather than on the package's
   * worker pool: no hop to a worker and back, but the event loop waits for
   * the reading (up to filesystemTimeout for a network file system that
   * hangs). For a process that does nothing else, as `system-info serve`;
   * false by default.
   */
  synchronous?: boolean;
}

/** "text/plain; version=0.0.4; charset=utf-8" */
export declare const contentType: string;

/** The exclusions applied when the options leave them out. */
export declare const defaultExclusions: Readonly<{
  mountPointsExclude: RegExp;
  fsTypesExclude: RegExp;
  diskDevicesExclude: RegExp;
  netDevicesExclude: RegExp;
  netClassDevicesExclude: null;
}>;

/** The exposition text of a fresh counters record, read off the calling thread. */
export declare function metrics(options?: PrometheusOptions): Promise<string>;

/** The exposition text of a counters record already read. */
// A record without `failures` is written as one whose every source was read.
export declare function render(counters: Counters | Omit<Counters, 'failures' | 'durations'>, options?: PrometheusOptions): string;

/** What register() needs of a prom-client Registry. */
export interface RegistryLike {
  registerMetric(metric: any): void;
}

/**
 * Adds the host's families to a prom-client registry (prom-client's global
 * one when left out); returns the names of the families registered.
 */
export declare function register(registry?: RegistryLike, options?: PrometheusOptions): string[];

/** What the handler reads of a request (node:http's IncomingMessage has it). */
export interface RequestLike {
  url?: string;
  method?: string;
}

/** What the handler uses of a response (node:http's ServerResponse has it). */
export interface ResponseLike {
  writeHead(statusCode: number, headers?: Record<string, string | number>): unknown;
  end(body?: Uint8Array | string): unknown;
  readonly destroyed?: boolean;
  readonly writableEnded?: boolean;
}

/**
 * A request listener for node:http's createServer: GET or HEAD of /metrics
 * answers the exposition, other paths 404, other methods 405.
 */
export declare function handler(options?: PrometheusOptions): (req: RequestLike, res: ResponseLike) => void;

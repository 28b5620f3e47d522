// The host's counters in the Prometheus text exposition format 0.0.4, under
// the node exporter's names (host), cAdvisor's (the control group) and
// prom-client's defaults (the calling process).
import type { Counters } from '../../counters';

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
  /** Interfaces left out of the netclass families (node_network_up, _info, _flags, ...); none by default. */
  netClassDevicesExclude?: RegExp | null;
  /** --collector.netclass.ignore-invalid-speed: no node_network_speed_bytes for a speed of -1; false by default. */
  netClassIgnoreInvalidSpeed?: boolean;
  /** --collector.stat.softirq: write node_softirqs_total; false by default. */
  statSoftirq?: boolean;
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
/** "application/openmetrics-text; version=1.0.0; charset=utf-8" */
export declare const openMetricsContentType: string;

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

/** Where and how push() sends: Prometheus remote-write 1.0. */
export interface PushOptions extends Omit<PrometheusOptions, 'synchronous'> {
  /** The receiver's write URL: http or https (Prometheus' /api/v1/write, VictoriaMetrics' /api/v1/write, ...). */
  url: string | URL;
  /** Seconds between readings; 15 by default. */
  interval?: number;
  /** Labels on every series; `instance` is the host name unless given ("" leaves it out). */
  labels?: Record<string, string>;
  /** Basic authentication; the password file is read again on each request. */
  basicAuth?: { username: string; password?: string; passwordFile?: string };
  /** An Authorization header: `type` ("Bearer" by default) and the credentials, or a file holding them. */
  authorization?: { type?: string; credentials?: string; credentialsFile?: string };
  /** TLS of an https receiver: a CA (PEM, or a file) to trust, a client certificate and key. */
  tls?: {
    ca?: string | Uint8Array;
    caFile?: string;
    cert?: string | Uint8Array;
    certFile?: string;
    key?: string | Uint8Array;
    keyFile?: string;
    serverName?: string;
    insecureSkipVerify?: boolean;
  };
  /** Seconds of readings kept while the receiver cannot take them; 600 by default. */
  queueSeconds?: number;
  /** Milliseconds of the first retry's wait, doubled at each retry up to maxBackoff; 30 and 5000 by default. */
  minBackoff?: number;
  maxBackoff?: number;
  /** Milliseconds a request may take; 30000 by default. */
  timeout?: number;
  /** Milliseconds stop() may take to send what is queued; 5000 by default. */
  stopTimeout?: number;
  /** Read on the calling thread rather than the worker pool (as the command does); false by default. */
  synchronous?: boolean;
  /** Where the lines of what went wrong go; standard error by default. */
  log?: (line: string) => void;
}

/** What a push has done, in samples (bytes: of the bodies the receiver took). */
export interface PushStats {
  /** Samples read into the queue. */
  in: number;
  /** Taken by the receiver. */
  sent: number;
  /** Refused for good by a 4xx other than 429. */
  failed: number;
  /** Sent again after a network error, 5xx or 429 (counted at each attempt). */
  retried: number;
  /** Never sent: pushed out of a full queue, or still queued when stop() ran out of time. */
  dropped: number;
  /** Queued now. */
  pending: number;
  bytes: number;
  readings: number;
  readFailures: number;
}

export interface PushHandle {
  /** Ends the readings and sends what is queued within stopTimeout; what is left is dropped and counted. */
  stop(): Promise<PushStats>;
  stats(): PushStats;
  /** The receiver, without its query string. */
  readonly url: string;
  readonly labels: Readonly<Record<string, string>>;
}

/**
 * Sends the families `system-info serve` would expose, every interval, to a
 * remote-write receiver; the first reading at once.
 */
export declare function push(options: PushOptions): PushHandle;

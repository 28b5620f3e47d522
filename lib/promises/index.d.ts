// The add-on's functions and the counters' readCounters as promises, served
// off the calling thread. Each resolves with exactly what the synchronous
// function of the same name returns, or rejects with the Error it throws.
import type * as sync from '../../index';
import type * as counters from '../counters';

type Promised<F> = F extends (...args: infer A) => infer R ? (...args: A) => Promise<R> : never;

export type * from '../../index';
export type * from '../counters';

export declare const getCpuInfo: Promised<typeof sync.getCpuInfo>;
export declare const getGpuInfo: Promised<typeof sync.getGpuInfo>;
export declare const getHostInfo: Promised<typeof sync.getHostInfo>;
export declare const getDiskInfo: Promised<typeof sync.getDiskInfo>;
export declare const getMemoryInfo: Promised<typeof sync.getMemoryInfo>;
export declare const getNetworkInfo: Promised<typeof sync.getNetworkInfo>;
export declare const getProcessInfo: Promised<typeof sync.getProcessInfo>;
export declare const getCurrentNetwork: Promised<typeof sync.getCurrentNetwork>;
export declare const getCurrentProcessInfo: Promised<typeof sync.getCurrentProcessInfo>;
export declare function readCounters<G extends counters.CounterGroup = counters.DefaultCounterGroup>(
  groups?: readonly G[],
  options?: counters.ReadCountersOptions,
): Promise<counters.CountersOf<G>>;

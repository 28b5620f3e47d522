// Types of the add-on's functions and the records they return. Every call
// reads the machine afresh and blocks the calling thread until it is done.

/** Physical memory and swap space. Sizes in MiB (bytes >> 20), shares in percent. */
export interface MemoryInfo {
  /** Physical memory, MiB. */
  total: number;
  /** Share of physical memory in use, 0 to 100 (a single-precision value). */
  usage: number;
  /** Physical memory in use (total less available), MiB. */
  used: number;
  /** `total` − `used`, MiB. */
  free: number;
  /** Swap space, MiB. The four swap properties exist only when there is at least 1 MiB of swap. */
  swapTotal?: number;
  /** Swap space in use, MiB. */
  swapUsed?: number;
  /** `swapTotal` − `swapUsed`, MiB. */
  swapFree?: number;
  /** Share of swap space in use, 0 to 100. */
  swapUsage?: number;
}

/** Reads /proc/meminfo. Costs one small kernel file read (about 15 µs). */
export function getMemoryInfo(): MemoryInfo;

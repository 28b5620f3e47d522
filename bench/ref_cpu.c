/* What getCpuInfo does: /proc/stat, /proc/cpuinfo once (model name,
 * cores, clock), the first processor's scaling_cur_freq and the affinity
 * mask, 200 ms of sleep, /proc/stat again; the control-group limit is
 * cached for the process, so it costs no read per call. Timed as processor
 * time, the sleep costs nothing but its wake-up and the caches it lets go
 * cold, which the export pays alike. */
#define _GNU_SOURCE
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "reference.h"

static volatile unsigned long long sink;

static unsigned long long aggregate_total(const char* stat) {
  /* "cpu  user nice system idle ..." */
  unsigned long long total = 0;
  const char* p = stat + 3;
  for (int i = 0; i < 10; ++i) {
    char* end;
    total += strtoull(p, &end, 10);
    if (end == p) break;
    p = end;
  }
  return total;
}

void ref_cpu(void) {
  static char stat[65536], cpuinfo[1 << 20];
  char freq[64];
  unsigned long long n = 0;
  if (read_whole("/proc/stat", stat, sizeof stat) >= 0) n += aggregate_total(stat);
  if (read_whole("/proc/cpuinfo", cpuinfo, sizeof cpuinfo) >= 0) {
    const char* model = strstr(cpuinfo, "model name");
    const char* cores = strstr(cpuinfo, "cpu cores");
    const char* mhz = strstr(cpuinfo, "cpu MHz");
    n += (model != NULL) + (cores ? strtoull(strchr(cores, ':') + 1, NULL, 10) : 0) +
         (mhz ? (unsigned long long)atof(strchr(mhz, ':') + 1) : 0);
  }
  if (read_whole("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", freq, sizeof freq) >= 0)
    n += strtoull(freq, NULL, 10);
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) n += (unsigned long long)CPU_COUNT(&set);
  struct timespec pause = {0, 200000000};
  while (nanosleep(&pause, &pause) != 0) {
  }
  if (read_whole("/proc/stat", stat, sizeof stat) >= 0) n += aggregate_total(stat);
  sink = n;
}

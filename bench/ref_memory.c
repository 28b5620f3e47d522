/* The reads getMemoryInfo needs: /proc/meminfo, and its four figures. */
#include <stdlib.h>
#include <string.h>

#include "reference.h"

/* Sums the parsed figures into a volatile, so the compiler must keep the searches and conversions. */
static volatile unsigned long long sink;

static unsigned long long figure(const char* text, const char* key) {
  const char* p = strstr(text, key);
  /* strtoull skips the blanks after the key and stops at the unit; an absent key counts as 0. */
  return p ? strtoull(p + strlen(key), NULL, 10) : 0;
}

void ref_memory(void) {
  char buf[8192];
  if (read_whole("/proc/meminfo", buf, sizeof buf) < 0) return;
  sink = figure(buf, "MemTotal:") + figure(buf, "MemAvailable:") + figure(buf, "SwapTotal:") +
         figure(buf, "SwapFree:");
}

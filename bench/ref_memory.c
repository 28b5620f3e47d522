/* The reads getMemoryInfo needs: /proc/meminfo, and its four figures. */
#include <string.h>

#include "reference.h"

static volatile unsigned long long sink;

static unsigned long long figure(const char* text, const char* key) {
  const char* p = strstr(text, key);
  return p ? strtoull(p + strlen(key), NULL, 10) : 0;
}

static void one_call(void) {
  char buf[8192];
  if (read_whole("/proc/meminfo", buf, sizeof buf) < 0) return;
  sink = figure(buf, "MemTotal:") + figure(buf, "MemAvailable:") + figure(buf, "SwapTotal:") +
         figure(buf, "SwapFree:");
}

int main(int argc, char** argv) { return run_reference(argc, argv, one_call); }

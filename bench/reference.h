/* Shared timing loop of the C references: each reference does, per call,
 * only the reads one export needs. The loop times batches of calls and
 * prints the per-call median and 95th percentile in nanoseconds as JSON,
 * in the same form the JavaScript side measures the add-on. */
#ifndef BENCH_REFERENCE_H
#define BENCH_REFERENCE_H

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

/* Reads `path` until end of file into buf (size cap), as a careful reader
 * of /proc must; returns the length or -1. */
static inline long read_whole(const char* path, char* buf, size_t cap) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  size_t len = 0;
  for (;;) {
    ssize_t n = read(fd, buf + len, cap - 1 - len);
    if (n <= 0) break;
    len += (size_t)n;
    if (len == cap - 1) break;
  }
  close(fd);
  buf[len] = '\0';
  return (long)len;
}

static inline double now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

static inline int compare_doubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

/* Calls `one_call` batches × batch times and prints the statistics. */
static inline int run_reference(int argc, char** argv, void (*one_call)(void)) {
  int batches = argc > 1 ? atoi(argv[1]) : 2000;
  int batch = argc > 2 ? atoi(argv[2]) : 10;
  if (batches < 1 || batch < 1) return 2;
  double* per_call = malloc(sizeof(double) * (size_t)batches);
  if (!per_call) return 1;
  for (int i = 0; i < batch * 10; ++i) one_call(); /* warm up */
  for (int b = 0; b < batches; ++b) {
    double start = now_ns();
    for (int i = 0; i < batch; ++i) one_call();
    per_call[b] = (now_ns() - start) / batch;
  }
  qsort(per_call, (size_t)batches, sizeof(double), compare_doubles);
  printf("{\"median\":%.1f,\"p95\":%.1f}\n", per_call[batches / 2],
         per_call[(int)(batches * 0.95)]);
  free(per_call);
  return 0;
}

#endif

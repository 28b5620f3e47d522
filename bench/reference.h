/* The C references: each does, per call, only the reads one export needs,
 * the way a careful C program would. They are loaded into the benchmark's
 * own Node.js process (reference_addon.c), so that both sides are timed by
 * the same clock, in the same process, under the same load. */
#ifndef BENCH_REFERENCE_H
#define BENCH_REFERENCE_H

#include <fcntl.h>
#include <stddef.h>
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

void ref_cpu(void);
void ref_gpu(void);
void ref_host(void);
void ref_memory(void);
void ref_network(void);
void ref_network_one_enumeration(void);

#endif

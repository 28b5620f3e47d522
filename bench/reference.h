/* The C references: each does, per call, only the reads one export needs,
 * the way a careful C program would. They are loaded into the benchmark's
 * own Node.js process (reference_addon.c), so that both sides are timed by
 * the same clock, in the same process, under the same load. */
#ifndef BENCH_REFERENCE_H
#define BENCH_REFERENCE_H

#include <fcntl.h>
#include <stddef.h>
#include <unistd.h>

/* Reads `path` (relative to the directory `dir`, or AT_FDCWD) until end of
 * file into buf (size cap), as a careful reader of /proc must; returns the
 * length or -1. */
static inline long read_whole_at(int dir, const char* path, char* buf, size_t cap) {
  int fd = openat(dir, path, O_RDONLY | O_CLOEXEC);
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

static inline long read_whole(const char* path, char* buf, size_t cap) {
  return read_whole_at(AT_FDCWD, path, buf, cap);
}

/* True for a directory name of /proc that is a process (or thread) id. */
static inline int is_pid(const char* name) {
  if (*name == '\0') return 0;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9') return 0;
  }
  return 1;
}

void ref_cpu(void);
void ref_host(void);
void ref_memory(void);
void ref_disk(void);
void ref_disk_threads(void);
void ref_current_process(void);
void ref_process_tree(void);

#endif

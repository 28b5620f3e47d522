/* The C references: each does, per call, only the reads one export needs,
 * the way a careful C program would. They are loaded into the benchmark's
 * own Node.js process (reference_addon.c), so that both sides are timed by
 * the same clock, in the same process, under the same load. */
#ifndef BENCH_REFERENCE_H
#define BENCH_REFERENCE_H

#include <dirent.h>
#include <fcntl.h>
#include <stddef.h>
#include <string.h>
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

/* Reads the file `file` of the entry `entry` of the directory `dir`, as
 * read_whole_at. */
static inline long read_entry_file(int dir, const char* entry, const char* file, char* buf,
                                   size_t cap) {
  char path[320];
  size_t n = strlen(entry), m = strlen(file);
  if (n + 1 + m + 1 > sizeof path) return -1;
  memcpy(path, entry, n);
  path[n] = '/';
  memcpy(path + n + 1, file, m + 1);
  return read_whole_at(dir, path, buf, cap);
}

/* True for a directory name of /proc that is a process (or thread) id. */
static inline int is_pid(const char* name) {
  if (*name == '\0') return 0;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9') return 0;
  }
  return 1;
}

/* Calls visit(dir, name, arg) for every entry of the directory `path`
 * (relative to `at`, or absolute) named by a process or thread id other
 * than `skip` (NULL for none); `dir` is the directory's descriptor. */
static inline void for_each_pid(int at, const char* path, const char* skip,
                                void (*visit)(int dir, const char* name, void* arg), void* arg) {
  int fd = openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return;
  }
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (is_pid(e->d_name) && (skip == NULL || strcmp(e->d_name, skip) != 0)) visit(fd, e->d_name, arg);
  }
  closedir(d);
}

void ref_cpu(void);
void ref_gpu(void);
void ref_host(void);
void ref_memory(void);
void ref_network(void);
void ref_network_one_enumeration(void);
void ref_disk(void);
void ref_disk_threads(void);
void ref_current_process(void);
void ref_process_tree(void);
void ref_counters(void);

#endif

/* The reads the process exports need. getCurrentProcessInfo: every
 * /proc/<pid>/stat once (the parent links, to find the children) and the
 * stat of each of the own process's threads. getProcessInfo(1): every
 * process and every thread stat once. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "reference.h"

static volatile unsigned long long sink;

/* The parent pid of a stat line, the field after the state that follows
 * the last ')'. */
static unsigned long long parent_of(const char* stat) {
  const char* close = strrchr(stat, ')');
  return close && close[1] && close[2] && close[3] ? strtoull(close + 4, NULL, 10) : 0;
}

/* Reads the stat of every thread under `dir`/task other than `pid`'s own. */
static void thread_stats(int dir, const char* task_path, const char* pid) {
  char buf[4096];
  int task = openat(dir, task_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (task < 0) return;
  DIR* d = fdopendir(task);
  if (!d) {
    close(task);
    return;
  }
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (!is_pid(e->d_name) || strcmp(e->d_name, pid) == 0) continue;
    char path[320];
    snprintf(path, sizeof path, "%s/stat", e->d_name);
    if (read_whole_at(task, path, buf, sizeof buf) > 0) sink += parent_of(buf);
  }
  closedir(d);
}

static void every_stat(int with_threads) {
  char buf[4096], path[320], self[16];
  snprintf(self, sizeof self, "%d", (int)getpid());
  DIR* proc = opendir("/proc");
  if (!proc) return;
  int dir = dirfd(proc);
  struct dirent* e;
  while ((e = readdir(proc)) != NULL) {
    if (!is_pid(e->d_name)) continue;
    snprintf(path, sizeof path, "%s/stat", e->d_name);
    if (read_whole_at(dir, path, buf, sizeof buf) > 0) sink += parent_of(buf);
    if (with_threads || strcmp(e->d_name, self) == 0) {
      snprintf(path, sizeof path, "%s/task", e->d_name);
      thread_stats(dir, path, e->d_name);
    }
  }
  closedir(proc);
}

void ref_current_process(void) { every_stat(0); }

void ref_process_tree(void) { every_stat(1); }

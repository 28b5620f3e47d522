/* The reads the process exports need. getCurrentProcessInfo: every
 * /proc/<pid>/stat once (the parent links, to find the children) and the
 * stat of each of the own process's threads. getProcessInfo(1): every
 * process and every thread stat once. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "reference.h"

static volatile unsigned long long sink;

/* Reads `name`/stat and keeps its parent pid, the field after the state
 * that follows the last ')'. */
static void read_stat(int dir, const char* name, void* unused) {
  (void)unused;
  char buf[4096];
  if (read_entry_file(dir, name, "stat", buf, sizeof buf) <= 0) return;
  const char* close = strrchr(buf, ')');
  if (close && close[1] && close[2] && close[3]) sink += strtoull(close + 4, NULL, 10);
}

struct Scope {
  int every_thread;
  char self[16];
};

static void read_process(int proc, const char* pid, void* arg) {
  const struct Scope* scope = arg;
  read_stat(proc, pid, NULL);
  if (scope->every_thread || strcmp(pid, scope->self) == 0) {
    char task[320];
    snprintf(task, sizeof task, "%s/task", pid);
    for_each_pid(proc, task, pid, read_stat, NULL);
  }
}

static void every_stat(int every_thread) {
  struct Scope scope = {every_thread, ""};
  snprintf(scope.self, sizeof scope.self, "%d", (int)getpid());
  for_each_pid(AT_FDCWD, "/proc", NULL, read_process, &scope);
}

void ref_current_process(void) { every_stat(0); }

void ref_process_tree(void) { every_stat(1); }

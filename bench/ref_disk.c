/* The reads getDiskInfo needs: every /proc/<pid>/io twice, /proc/mounts
 * once and one statvfs per listed mount. ref_disk_threads adds what
 * summing the threads' counters as well would cost: every
 * /proc/<pid>/task/<tid>/io twice. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>

#include "reference.h"

/* Volatile keeps the compiler from dropping the stores, and with them the parsing that feeds them. */
static volatile unsigned long long sink;

/* Reads `name`/io and keeps its read_bytes. */
static void read_io(int dir, const char* name, void* unused) {
  (void)unused;
  char buf[1024];
  /* Only a positive result is parsed; otherwise this entry adds nothing and the walk goes on. */
  if (read_entry_file(dir, name, "io", buf, sizeof buf) <= 0) return;
  const char* p = strstr(buf, "read_bytes: ");
  /* The label is 12 characters long, so "read_bytes: 4096" is parsed from the 4 and adds 4096. */
  if (p) sink += strtoull(p + 12, NULL, 10);
}

/* read_io serves both levels: called directly for the process, then as the callback for the
   entries of its task directory. */
static void read_process_and_threads(int proc, const char* pid, void* unused) {
  char task[320];
  read_io(proc, pid, unused);
  snprintf(task, sizeof task, "%s/task", pid);
  for_each_pid(proc, task, pid, read_io, NULL);
}

static void io_sample(int with_threads) {
  for_each_pid(AT_FDCWD, "/proc", NULL, with_threads ? read_process_and_threads : read_io, NULL);
}

static const char* const kSkipped[] = {
    "nfs",     "nfs4",    "cifs",     "proc",     "sysfs",     "tmpfs",      "rootfs",
    "cgroup",  "cgroup2", "pstore",   "devpts",   "mqueue",    "autofs",     "iso9660",
    "devtmpfs", "squashfs", "hugetlbfs", "rpc_pipefs",
};

/* Returns 1 for a mount to be measured, testing type, then mount point, then device. */
static int listed(const char* device, const char* mount, const char* type) {
  for (size_t i = 0; i < sizeof kSkipped / sizeof kSkipped[0]; ++i) {
    if (strcmp(type, kSkipped[i]) == 0) return 0;
  }
  if (strncmp(mount, "/sys", 4) == 0 || strncmp(mount, "/proc", 5) == 0) return 0;
  /* "/run/lock" is dropped, while "/run/media/disk" is kept. */
  if (strncmp(mount, "/run", 4) == 0 && strncmp(mount, "/run/media", 10) != 0) return 0;
  return strncmp(device, "sunrpc", 6) != 0;
}

static void mounts(void) {
  static char text[1 << 16];
  if (read_whole("/proc/mounts", text, sizeof text) < 0) return;
  char* save = NULL;
  /* strtok_r cuts `text` up in place, so the table is read afresh on each call. */
  for (char* line = strtok_r(text, "\n", &save); line; line = strtok_r(NULL, "\n", &save)) {
    char device[512], mount[1024], type[64];
    /* Each width is one below its array's size, leaving room for the terminator. */
    if (sscanf(line, "%511s %1023s %63s", device, mount, type) != 3) continue;
    if (!listed(device, mount, type)) continue;
    struct statvfs fs;
    if (statvfs(mount, &fs) == 0) sink += fs.f_blocks * fs.f_frsize + fs.f_bavail;
  }
}

static void disk(int with_threads) {
  /* The two samples run back to back, with no sleep between them. */
  io_sample(with_threads);
  io_sample(with_threads);
  mounts();
}

void ref_disk(void) { disk(0); }

void ref_disk_threads(void) { disk(1); }

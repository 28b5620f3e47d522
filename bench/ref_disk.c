/* The reads getDiskInfo needs: every /proc/<pid>/io twice, /proc/mounts
 * once and one statvfs per listed mount. ref_disk_threads adds what
 * summing the threads' counters as well would cost: every
 * /proc/<pid>/task/<tid>/io twice. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>

#include "reference.h"

static volatile unsigned long long sink;

static unsigned long long read_bytes_of(const char* io) {
  const char* p = strstr(io, "read_bytes: ");
  return p ? strtoull(p + 12, NULL, 10) : 0;
}

static void task_io(int dir, const char* pid) {
  char path[320], buf[1024];
  snprintf(path, sizeof path, "%s/task", pid);
  int task = openat(dir, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (task < 0) return;
  DIR* d = fdopendir(task);
  if (!d) {
    close(task);
    return;
  }
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (!is_pid(e->d_name) || strcmp(e->d_name, pid) == 0) continue;
    snprintf(path, sizeof path, "%s/io", e->d_name);
    if (read_whole_at(task, path, buf, sizeof buf) > 0) sink += read_bytes_of(buf);
  }
  closedir(d);
}

static void io_sample(int with_threads) {
  char path[320], buf[1024];
  DIR* proc = opendir("/proc");
  if (!proc) return;
  int dir = dirfd(proc);
  struct dirent* e;
  while ((e = readdir(proc)) != NULL) {
    if (!is_pid(e->d_name)) continue;
    snprintf(path, sizeof path, "%s/io", e->d_name);
    if (read_whole_at(dir, path, buf, sizeof buf) > 0) sink += read_bytes_of(buf);
    if (with_threads) task_io(dir, e->d_name);
  }
  closedir(proc);
}

static const char* const kSkipped[] = {
    "nfs",     "nfs4",    "cifs",     "proc",     "sysfs",     "tmpfs",      "rootfs",
    "cgroup",  "cgroup2", "pstore",   "devpts",   "mqueue",    "autofs",     "iso9660",
    "devtmpfs", "squashfs", "hugetlbfs", "rpc_pipefs",
};

static int listed(const char* device, const char* mount, const char* type) {
  for (size_t i = 0; i < sizeof kSkipped / sizeof kSkipped[0]; ++i) {
    if (strcmp(type, kSkipped[i]) == 0) return 0;
  }
  if (strncmp(mount, "/sys", 4) == 0 || strncmp(mount, "/proc", 5) == 0) return 0;
  if (strncmp(mount, "/run", 4) == 0 && strncmp(mount, "/run/media", 10) != 0) return 0;
  return strncmp(device, "sunrpc", 6) != 0;
}

static void mounts(void) {
  static char text[1 << 16];
  if (read_whole("/proc/mounts", text, sizeof text) < 0) return;
  char* save = NULL;
  for (char* line = strtok_r(text, "\n", &save); line; line = strtok_r(NULL, "\n", &save)) {
    char device[512], mount[1024], type[64];
    if (sscanf(line, "%511s %1023s %63s", device, mount, type) != 3) continue;
    if (!listed(device, mount, type)) continue;
    struct statvfs fs;
    if (statvfs(mount, &fs) == 0) sink += fs.f_blocks * fs.f_frsize + fs.f_bavail;
  }
}

static void disk(int with_threads) {
  io_sample(with_threads);
  io_sample(with_threads);
  mounts();
}

void ref_disk(void) { disk(0); }

void ref_disk_threads(void) { disk(1); }

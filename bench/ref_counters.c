/* The reads one readCounters() of the default groups makes: /proc/stat
 * with every processor line, /proc/loadavg, every line of /proc/meminfo,
 * the control group's files (found through /proc/self/cgroup and
 * /proc/self/mountinfo), the mount table with a statvfs per mount,
 * /proc/diskstats, /proc/net/dev with one RTM_GETLINK dump of every
 * interface and the six attributes per interface the dump lacks, uname,
 * /proc/uptime, the clock and the local zone, the clock sources, adjtimex,
 * /etc/os-release, SELinux's enforce, /proc/self's stat, fd, limits and io,
 * and the files of the node exporter's /proc collectors (vmstat, netstat,
 * sockstat, filefd, entropy, conntrack, softnet, udp_queues, arp, pressure)
 * and each XFS file system's stats file, each Btrfs file system's space,
 * each bcache cache set's figures, the ZFS module's kstat tables, the DMI
 * attributes, each tape drive's stats, each RAPL zone's energy, and the NFS
 * client's and server's, IPVS's and the Fibre Channel hosts' files.
 * Each figure is parsed with strtoull into a sink; no record is built. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <dirent.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/timex.h>
#include <sys/utsname.h>
#include <time.h>

#include "reference.h"

static volatile unsigned long long sink;
static char big[1 << 17];
static char small[4096];

/* Folds every number of `text` into the sink. */
static unsigned long long numbers(const char* text) {
  unsigned long long n = 0;
  for (const char* p = text; *p;) {
    if (*p >= '0' && *p <= '9') {
      char* end;
      n += strtoull(p, &end, 10);
      p = end;
    } else {
      ++p;
    }
  }
  return n;
}

static unsigned long long file_numbers(const char* path) {
  return read_whole(path, small, sizeof small) >= 0 ? numbers(small) : 0;
}

/* The mount point of the version-1 hierarchy holding `controller`, or of the
 * cgroup2 mount when `controller` is NULL, from mountinfo's fields 5 and the
 * last; 0 when there is none. */
static int hierarchy(const char* mountinfo, const char* controller, char* out, size_t cap) {
  for (const char* line = mountinfo; *line;) {
    const char* end = strchr(line, '\n');
    size_t len = end ? (size_t)(end - line) : strlen(line);
    char buf[1024];
    if (len < sizeof buf) {
      memcpy(buf, line, len);
      buf[len] = '\0';
      char* sep = strstr(buf, " - ");
      if (sep) {
        char type[64], source[256], options[512], root[256], point[512];
        if (sscanf(buf, "%*s %*s %*s %255s %511s", root, point) == 2 &&
            sscanf(sep + 3, "%63s %255s %511s", type, source, options) == 3) {
          int match = controller ? strcmp(type, "cgroup") == 0 && strstr(options, controller) != NULL
                                 : strcmp(type, "cgroup2") == 0;
          if (match) {
            snprintf(out, cap, "%s", point);
            return 1;
          }
        }
      }
    }
    line += len + (end != NULL);
  }
  return 0;
}

static void cgroup_files(void) {
  static char mountinfo[65536];
  char self[4096], dir[1024], path[1200];
  unsigned long long n = 0;
  if (read_whole("/proc/self/cgroup", self, sizeof self) < 0) return;
  if (read_whole("/proc/self/mountinfo", mountinfo, sizeof mountinfo) < 0) return;
  static const char* v1[][2] = {
      {"cpuacct", "cpuacct.usage"}, {"cpuacct", "cpuacct.stat"}, {"cpu,", "cpu.cfs_quota_us"},
      {"cpu,", "cpu.cfs_period_us"}, {"cpu,", "cpu.stat"}, {"memory", "memory.usage_in_bytes"},
      {"memory", "memory.stat"}, {"memory", "memory.limit_in_bytes"},
      {"memory", "memory.memsw.usage_in_bytes"}, {"memory", "memory.memsw.limit_in_bytes"},
      {"memory", "memory.oom_control"}, {"pids", "pids.current"}, {"pids", "pids.max"},
  };
  static const char* v2[] = {"cpu.stat", "cpu.max", "memory.current", "memory.max", "memory.high",
                             "memory.swap.current", "memory.swap.max", "memory.events",
                             "memory.stat", "pids.current", "pids.max"};
  if (strstr(self, ":memory:") || strstr(self, ":cpu")) {
    for (size_t i = 0; i < sizeof v1 / sizeof v1[0]; ++i) {
      /* "cpu," matches the option list "rw,cpu" only with the comma form;
       * the controllers are looked up per file, as the add-on does. */
      const char* controller = strcmp(v1[i][0], "cpu,") == 0 ? ",cpu" : v1[i][0];
      if (!hierarchy(mountinfo, controller, dir, sizeof dir)) continue;
      snprintf(path, sizeof path, "%s/%s", dir, v1[i][1]);
      n += file_numbers(path);
    }
  } else if (hierarchy(mountinfo, NULL, dir, sizeof dir)) {
    const char* group = strstr(self, "0::");
    char name[512] = "";
    if (group) sscanf(group + 3, "%511s", name);
    for (size_t i = 0; i < sizeof v2 / sizeof v2[0]; ++i) {
      snprintf(path, sizeof path, "%s%s/%s", dir, name, v2[i]);
      n += file_numbers(path);
    }
  }
  sink += n;
}

static void filesystems(void) {
  if (read_whole("/proc/self/mounts", big, sizeof big) < 0) return;
  unsigned long long n = 0;
  for (char* line = big; *line;) {
    char* end = strchr(line, '\n');
    if (end) *end = '\0';
    char device[512], point[1024];
    if (sscanf(line, "%511s %1023s", device, point) == 2) {
      struct statvfs fs;
      if (statvfs(point, &fs) == 0) n += fs.f_blocks + fs.f_bfree + fs.f_bavail + fs.f_files + fs.f_ffree;
    }
    if (!end) break;
    line = end + 1;
  }
  sink += n;
}

/* One dump of every interface's attributes through the routing socket:
 * the bytes of its answers folded into the sink. */
static unsigned long long link_dump(void) {
  static char answer[1 << 16];
  int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return 0;
  struct {
    struct nlmsghdr h;
    struct ifinfomsg i;
  } request;
  memset(&request, 0, sizeof request);
  request.h.nlmsg_len = sizeof request;
  request.h.nlmsg_type = RTM_GETLINK;
  request.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.h.nlmsg_seq = 1;
  struct sockaddr_nl kernel = {.nl_family = AF_NETLINK};
  unsigned long long n = 0;
  if (sendto(fd, &request, sizeof request, 0, (struct sockaddr*)&kernel, sizeof kernel) == (ssize_t)sizeof request) {
    for (int done = 0; !done;) {
      ssize_t got = recv(fd, answer, sizeof answer, 0);
      if (got <= 0) break;
      for (struct nlmsghdr* h = (struct nlmsghdr*)answer; NLMSG_OK(h, (size_t)got); h = NLMSG_NEXT(h, got)) {
        if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) done = 1;
        n += h->nlmsg_len;
      }
    }
  }
  close(fd);
  return n;
}

static void network(void) {
  static char dev[65536];
  if (read_whole("/proc/net/dev", dev, sizeof dev) < 0) return;
  unsigned long long n = link_dump();
  static const char* attributes[] = {"speed", "duplex", "addr_assign_type", "name_assign_type", "dev_id", "flags"};
  for (char* line = dev; *line;) {
    char* end = strchr(line, '\n');
    if (end) *end = '\0';
    char* colon = strchr(line, ':');
    if (colon) {
      *colon = '\0';
      char* name = line;
      while (*name == ' ') ++name;
      n += numbers(colon + 1);
      char path[1024];
      for (size_t i = 0; i < sizeof attributes / sizeof attributes[0]; ++i) {
        // An interface name is at most 15 bytes; a longer one is no interface.
        if (snprintf(path, sizeof path, "/sys/class/net/%s/%s", name, attributes[i]) >= (int)sizeof path) continue;
        n += file_numbers(path);
      }
    }
    if (!end) break;
    line = end + 1;
  }
  sink += n;
}

static void own_process(void) {
  unsigned long long n = file_numbers("/proc/self/stat");
  int fd = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    DIR* d = fdopendir(fd);
    if (d) {
      while (readdir(d) != NULL) ++n;
      closedir(d);
    } else {
      close(fd);
    }
  }
  if (read_whole("/proc/self/limits", small, sizeof small) >= 0) {
    const char* line = strstr(small, "Max open files");
    if (line) n += strtoull(line + 26, NULL, 10);
  }
  n += file_numbers("/proc/self/io");
  sink += n;
}

/* The time, timex, os and selinux groups. */
static void clocks_and_release(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  if (localtime_r(&now.tv_sec, &local)) sink += (unsigned long long)local.tm_gmtoff;
  DIR* d = opendir("/sys/devices/system/clocksource");
  if (d) {
    struct dirent* e;
    char path[1024];
    while ((e = readdir(d)) != NULL) {
      if (strncmp(e->d_name, "clocksource", 11) != 0) continue;
      snprintf(path, sizeof path, "/sys/devices/system/clocksource/%s/available_clocksource", e->d_name);
      if (read_whole(path, small, sizeof small) >= 0) sink += strlen(small);
      snprintf(path, sizeof path, "/sys/devices/system/clocksource/%s/current_clocksource", e->d_name);
      if (read_whole(path, small, sizeof small) >= 0) sink += strlen(small);
    }
    closedir(d);
  }
  struct timex t;
  memset(&t, 0, sizeof t);
  if (adjtimex(&t) >= 0) sink += (unsigned long long)t.tick;
  if (read_whole("/etc/os-release", small, sizeof small) >= 0) sink += strlen(small);
  sink += file_numbers("/sys/fs/selinux/enforce");
}

/* The files of the vmstat ... pressure groups, each read whole and its
 * numbers folded (the hexadecimal tables as far as their digits go). */
static void proc_families(void) {
  static const char* const files[] = {
      "/proc/vmstat", "/proc/net/netstat", "/proc/net/snmp", "/proc/net/snmp6",
      "/proc/net/sockstat", "/proc/net/sockstat6", "/proc/sys/fs/file-nr",
      "/proc/sys/kernel/random/entropy_avail", "/proc/sys/kernel/random/poolsize",
      "/proc/sys/net/netfilter/nf_conntrack_count", "/proc/sys/net/netfilter/nf_conntrack_max",
      "/proc/net/stat/nf_conntrack", "/proc/net/softnet_stat", "/proc/net/udp", "/proc/net/udp6",
      "/proc/net/arp", "/proc/pressure/cpu", "/proc/pressure/memory", "/proc/pressure/io",
  };
  for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
    if (read_whole(files[i], big, sizeof big) >= 0) sink += numbers(big);
  }
}

/* The stats file of every file system's directory under /sys/fs/xfs. */
static void xfs_stats(void) {
  DIR* d = opendir("/sys/fs/xfs");
  if (!d) return;
  char path[512];
  for (struct dirent* e; (e = readdir(d)) != NULL;) {
    if (e->d_name[0] == '.' || strcmp(e->d_name, "stats") == 0) continue;
    snprintf(path, sizeof path, "/sys/fs/xfs/%s/stats/stats", e->d_name);
    if (read_whole(path, big, sizeof big) >= 0) sink += numbers(big);
  }
  closedir(d);
}

/* Every number file of every Btrfs file system's directory: the global
 * reserve, each kind of block group's and profile's, each device's size. */
static void btrfs_dir(const char* path, int depth) {
  DIR* d = opendir(path);
  if (!d) return;
  char child[768];
  for (struct dirent* e; (e = readdir(d)) != NULL;) {
    if (e->d_name[0] == '.') continue;
    snprintf(child, sizeof child, "%s/%s", path, e->d_name);
    if (e->d_type == DT_DIR && depth > 0) {
      btrfs_dir(child, depth - 1);
    } else if (e->d_type == DT_REG || e->d_type == DT_LNK) {
      if (strstr(e->d_name, "bytes") || strcmp(e->d_name, "global_rsv_size") == 0 ||
          strcmp(e->d_name, "size") == 0 || strcmp(e->d_name, "label") == 0) {
        sink += file_numbers(child);
      }
    }
  }
  closedir(d);
}

static void btrfs(void) {
  DIR* d = opendir("/sys/fs/btrfs");
  if (!d) return;
  char path[512];
  for (struct dirent* e; (e = readdir(d)) != NULL;) {
    if (e->d_name[0] == '.' || strcmp(e->d_name, "features") == 0) continue;
    snprintf(path, sizeof path, "/sys/fs/btrfs/%s/allocation", e->d_name);
    btrfs_dir(path, 2);
    snprintf(path, sizeof path, "/sys/fs/btrfs/%s/devices", e->d_name);
    DIR* devices = opendir(path);
    if (!devices) continue;
    char size[1024];
    for (struct dirent* dev; (dev = readdir(devices)) != NULL;) {
      if (dev->d_name[0] == '.') continue;
      snprintf(size, sizeof size, "%s/%s/size", path, dev->d_name);
      sink += file_numbers(size);
    }
    closedir(devices);
  }
  closedir(d);
}

/* Every file of each bcache cache set the group reads: the set's, its
 * internal/ ones, each backing device's with its stats_total/ and each cache
 * device's. */
static void bcache(void) {
  static const char* const files[] = {
      "average_key_size", "btree_cache_size", "cache_available_percent", "congested", "root_usage_percent",
      "tree_depth", "internal/active_journal_entries", "internal/btree_nodes",
      "internal/btree_read_average_duration_us", "internal/cache_read_races",
  };
  static const char* const backing[] = {
      "dirty_data", "writeback_rate_debug", "stats_total/bypassed", "stats_total/cache_hits",
      "stats_total/cache_misses", "stats_total/cache_bypass_hits", "stats_total/cache_bypass_misses",
      "stats_total/cache_miss_collisions", "stats_total/cache_readaheads",
  };
  static const char* const cache[] = {"io_errors", "metadata_written", "written"};
  DIR* d = opendir("/sys/fs/bcache");
  if (!d) return;
  char path[1024];
  for (struct dirent* e; (e = readdir(d)) != NULL;) {
    if (e->d_name[0] == '.' || e->d_type != DT_DIR) continue;
    for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
      snprintf(path, sizeof path, "/sys/fs/bcache/%s/%s", e->d_name, files[i]);
      sink += file_numbers(path);
    }
    char dir[512];
    snprintf(dir, sizeof dir, "/sys/fs/bcache/%s", e->d_name);
    DIR* set = opendir(dir);
    if (!set) continue;
    for (struct dirent* dev; (dev = readdir(set)) != NULL;) {
      int is_backing = strncmp(dev->d_name, "bdev", 4) == 0, is_cache = strncmp(dev->d_name, "cache", 5) == 0 &&
                                                                          dev->d_name[5] >= '0' && dev->d_name[5] <= '9';
      const char* const* list = is_backing ? backing : cache;
      size_t n = is_backing ? sizeof backing / sizeof backing[0] : is_cache ? sizeof cache / sizeof cache[0] : 0;
      for (size_t i = 0; i < n; ++i) {
        snprintf(path, sizeof path, "%s/%s/%s", dir, dev->d_name, list[i]);
        sink += file_numbers(path);
      }
    }
    closedir(set);
  }
  closedir(d);
}

/* The ZFS module's kstat tables. */
static void zfs(void) {
  static const char* const tables[] = {
      "abdstats", "arcstats", "dmu_tx", "dnodestats", "fm", "vdev_cache_stats", "vdev_mirror_stats",
      "xuio_stats", "zfetchstats", "zil",
  };
  char path[128];
  for (size_t i = 0; i < sizeof tables / sizeof tables[0]; ++i) {
    snprintf(path, sizeof path, "/proc/spl/kstat/zfs/%s", tables[i]);
    if (read_whole(path, big, sizeof big) >= 0) sink += numbers(big);
  }
}

/* The DMI attributes, each file read whole. */
static void dmi(void) {
  static const char* const names[] = {
      "bios_date", "bios_release", "bios_vendor", "bios_version", "board_asset_tag", "board_name",
      "board_serial", "board_vendor", "board_version", "chassis_asset_tag", "chassis_serial",
      "chassis_type", "chassis_vendor", "chassis_version", "product_family", "product_name",
      "product_serial", "product_sku", "product_uuid", "product_version", "sys_vendor",
  };
  char path[128];
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    snprintf(path, sizeof path, "/sys/class/dmi/id/%s", names[i]);
    long n = read_whole(path, small, sizeof small);
    if (n > 0) sink += (unsigned long long)n;
  }
}

/* The stats of each st<N> tape drive, each file read whole. */
static void tapes(void) {
  static const char* const names[] = {
      "in_flight", "io_ns", "other_cnt", "read_byte_cnt", "read_cnt",
      "read_ns", "resid_cnt", "write_byte_cnt", "write_cnt", "write_ns",
  };
  DIR* d = opendir("/sys/class/scsi_tape");
  if (d == NULL) return;
  char path[512];
  for (struct dirent* e; (e = readdir(d)) != NULL;) {
    if (e->d_name[0] != 's' || e->d_name[1] != 't' || e->d_name[2] == '\0' ||
        strspn(e->d_name + 2, "0123456789") != strlen(e->d_name + 2)) continue;
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
      snprintf(path, sizeof path, "/sys/class/scsi_tape/%s/stats/%s", e->d_name, names[i]);
      sink += file_numbers(path);
    }
  }
  closedir(d);
}

/* The name and energy_uj of each RAPL zone, each file read whole. */
static void rapl_zones(void) {
  DIR* d = opendir("/sys/class/powercap");
  if (d == NULL) return;
  char path[512];
  for (struct dirent* e; (e = readdir(d)) != NULL;) {
    if (strchr(e->d_name, ':') == NULL) continue;
    snprintf(path, sizeof path, "/sys/class/powercap/%s/name", e->d_name);
    long n = read_whole(path, small, sizeof small);
    if (n > 0) sink += (unsigned long long)n;
    snprintf(path, sizeof path, "/sys/class/powercap/%s/energy_uj", e->d_name);
    sink += file_numbers(path);
  }
  closedir(d);
}

/* The files of the nfs, nfsd and ipvs groups, read whole, their numbers
 * folded. */
static void file_server_files(void) {
  static const char* const files[] = {
      "/proc/net/rpc/nfs", "/proc/net/rpc/nfsd", "/proc/net/ip_vs_stats", "/proc/net/ip_vs",
  };
  for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
    if (read_whole(files[i], big, sizeof big) >= 0) sink += numbers(big);
  }
  /* Each Fibre Channel host's attributes and statistics files. */
  static const char* const attributes[] = {
      "speed", "port_state", "port_type", "symbolic_name", "node_name", "port_id",
      "port_name", "fabric_name", "dev_loss_tmo", "supported_classes", "supported_speeds",
  };
  DIR* hosts = opendir("/sys/class/fc_host");
  if (hosts == NULL) return;
  struct dirent* h;
  char path[1024];
  while ((h = readdir(hosts)) != NULL) {
    if (h->d_name[0] == '.') continue;
    for (size_t i = 0; i < sizeof attributes / sizeof attributes[0]; ++i) {
      snprintf(path, sizeof path, "/sys/class/fc_host/%s/%s", h->d_name, attributes[i]);
      if (read_whole(path, small, sizeof small) >= 0) sink += strlen(small);
    }
    snprintf(path, sizeof path, "/sys/class/fc_host/%s/statistics", h->d_name);
    DIR* stats = opendir(path);
    if (stats == NULL) continue;
    struct dirent* f;
    while ((f = readdir(stats)) != NULL) {
      if (f->d_name[0] == '.' || strcmp(f->d_name, "reset_statistics") == 0) continue;
      snprintf(path, sizeof path, "/sys/class/fc_host/%s/statistics/%s", h->d_name, f->d_name);
      if (read_whole(path, small, sizeof small) >= 0) sink += strtoull(small, NULL, 16);
    }
    closedir(stats);
  }
  closedir(hosts);
}

void ref_counters(void) {
  if (read_whole("/proc/stat", big, sizeof big) >= 0) sink += numbers(big);
  sink += file_numbers("/proc/loadavg");
  if (read_whole("/proc/meminfo", big, sizeof big) >= 0) sink += numbers(big);
  cgroup_files();
  filesystems();
  if (read_whole("/proc/diskstats", big, sizeof big) >= 0) sink += numbers(big);
  network();
  struct utsname u;
  if (uname(&u) == 0) sink += strlen(u.release);
  sink += file_numbers("/proc/uptime");
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  sink += (unsigned long long)now.tv_nsec;
  clocks_and_release();
  own_process();
  proc_families();
  xfs_stats();
  btrfs();
  bcache();
  zfs();
  dmi();
  tapes();
  rapl_zones();
  file_server_files();
}

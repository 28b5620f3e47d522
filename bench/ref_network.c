/* What getNetworkInfo and getCurrentNetwork do: two readings 100 ms apart,
 * each listing /sys/class/net, reading rx_bytes and tx_bytes of every
 * interface (at most 30 bytes each) and enumerating the interface
 * addresses; `ref_network` enumerates twice per reading (addresses, then
 * hardware addresses), `ref_network_one_enumeration` once. Timed as
 * processor time, the sleep costs nothing but its wake-up. */
#define _GNU_SOURCE
#include <dirent.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <time.h>

#include "reference.h"

static volatile unsigned long long sink;

static unsigned long long counter(const char* name, const char* file) {
  char path[512], text[31];
  snprintf(path, sizeof path, "/sys/class/net/%s/statistics/%s", name, file);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n = read(fd, text, 30);
  close(fd);
  unsigned long long value = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (unsigned)(text[i] - '0');
  return value;
}

static unsigned long long enumerate(int family_wanted) {
  struct ifaddrs* list;
  unsigned long long n = 0;
  if (getifaddrs(&list) != 0) return 0;
  for (struct ifaddrs* a = list; a != NULL; a = a->ifa_next) {
    if (a->ifa_addr == NULL) continue;
    int family = a->ifa_addr->sa_family;
    if (family == family_wanted || (family_wanted == AF_INET && family == AF_INET6)) n += a->ifa_name[0];
  }
  freeifaddrs(list);
  return n;
}

static unsigned long long reading(int enumerations) {
  unsigned long long n = 0;
  DIR* dir = opendir("/sys/class/net");
  if (dir != NULL) {
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
      if (e->d_name[0] == '.') continue;
      n += counter(e->d_name, "rx_bytes") + counter(e->d_name, "tx_bytes");
    }
    closedir(dir);
  }
  n += enumerate(AF_INET);
  if (enumerations == 2) n += enumerate(AF_PACKET);
  return n;
}

static void sample(int enumerations) {
  unsigned long long n = reading(enumerations);
  struct timespec pause = {0, 100000000};
  while (nanosleep(&pause, &pause) != 0) {
  }
  sink = n + reading(enumerations);
}

void ref_network(void) { sample(2); }

void ref_network_one_enumeration(void) { sample(1); }

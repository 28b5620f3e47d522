/* The reads and calls getHostInfo needs: the host name, /etc/os-release,
 * uname, the btime line of /proc/stat and /proc/uptime. */
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>

#include "reference.h"

/* Adds what it takes from each source into one total and stores that in a volatile, so the
   compiler cannot drop the parsing as unused; a source that fails adds nothing. */
static volatile unsigned long long sink;

void ref_host(void) {
  static char stat[65536];
  char host[257], release[8192], uptime[256];
  struct utsname u;
  long max = sysconf(_SC_HOST_NAME_MAX);
  if (max < 0 || max > 256) max = 64;
  memset(host, 0, sizeof host);
  gethostname(host, (size_t)max + 1);
  unsigned long long n = strlen(host);
  if (read_whole("/etc/os-release", release, sizeof release) >= 0) {
    const char* name = strstr(release, "\nNAME=");
    const char* version = strstr(release, "\nVERSION_ID=");
    n += (name != NULL) + (version != NULL);
  }
  if (uname(&u) == 0) n += strlen(u.machine);
  if (read_whole("/proc/stat", stat, sizeof stat) >= 0) {
    /* The leading newline matches the key only at a line's start; b + 7 steps over it and "btime "
       to the digits. */
    const char* b = strstr(stat, "\nbtime ");
    if (b) n += strtoull(b + 7, NULL, 10);
  }
  if (read_whole("/proc/uptime", uptime, sizeof uptime) >= 0) n += strtoull(uptime, NULL, 10);
  sink = n;
}

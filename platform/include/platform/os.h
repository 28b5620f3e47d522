// The seam between this library and the operating system.
//
// Every question the library asks of the machine goes through an `Os`: files
// are read relative to a root directory ("/" on a live machine, a fixture tree
// in tests), and the handful of system calls are virtual so that a test can
// give a canned answer or a failure. The live implementation forwards each call
// to the C library unchanged, with the C library's return conventions.
#pragma once

#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <time.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class Os {
 public:
  // `root` is the directory that kernel paths such as "proc/meminfo" are
  // resolved against; it is joined as given, so "/" and "fixtures/x/" both
  // work.
  explicit Os(std::string root = "/");
  virtual ~Os() = default;
  Os(const Os&) = delete;
  Os& operator=(const Os&) = delete;

  // Reads the whole file at `path` (relative to the root, no leading '/')
  // into `out`, replacing its contents and reusing its capacity. Reads until
  // end of file, since /proc and /sys report a size of 0 or 4096 whatever
  // they hold. Returns false, with `out` empty, when the file cannot be
  // opened or read, or exceeds 64 MiB.
  virtual bool read_file(std::string_view path, std::string& out) const;

  virtual long sysconf(int name) const;
  virtual int gethostname(char* name, std::size_t len) const;
  virtual int uname(struct utsname* buf) const;
  virtual int sysinfo(struct sysinfo* info) const;
  virtual int clock_gettime(clockid_t clock, struct timespec* ts) const;
  virtual int sched_getaffinity(std::size_t size, cpu_set_t* mask) const;
  virtual int nanosleep(const struct timespec* request, struct timespec* remain) const;
  virtual pid_t getpid() const;

  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// The live machine: root "/", every call answered by the kernel.
const Os& live_os();

// Sleeps the whole of `interval` through `os`: a signal that cuts the sleep
// short is followed by a sleep for the time that remained. Any other
// failure ends the sleep.
void sleep_fully(const Os& os, struct timespec interval);

}  // namespace platform

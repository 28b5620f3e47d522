// A seam for tests: files come from in-memory texts or a fixture tree, and
// each system call can be given a canned answer. A call without one goes to
// the live machine.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace test {

// The directory of the fixture tree `name` under test/fixtures/.
inline std::string fixture(std::string_view name) {
  return std::string(FIXTURES_DIR) + "/" + std::string(name) + "/";
}

class FakeOs : public platform::Os {
 public:
  // Files not in `files` are read from `root`; the default root is an empty
  // tree, so a test sees only the files it gives.
  explicit FakeOs(std::string root = fixture("empty")) : Os(std::move(root)) {}

  // Texts by path relative to the root ("proc/meminfo").
  std::map<std::string, std::string, std::less<>> files;

  std::function<long(int)> sysconf_fn;
  std::function<int(char*, std::size_t)> gethostname_fn;
  std::function<int(struct utsname*)> uname_fn;
  std::function<int(struct sysinfo*)> sysinfo_fn;
  std::function<int(clockid_t, struct timespec*)> clock_gettime_fn;
  std::function<int(std::size_t, cpu_set_t*)> sched_getaffinity_fn;
  std::function<int(const struct timespec*, struct timespec*)> nanosleep_fn;
  std::function<pid_t()> getpid_fn;

  bool read_file(std::string_view path, std::string& out) const override {
    if (auto it = files.find(path); it != files.end()) {
      out = it->second;
      return true;
    }
    return Os::read_file(path, out);
  }
  long sysconf(int name) const override {
    return sysconf_fn ? sysconf_fn(name) : Os::sysconf(name);
  }
  int gethostname(char* name, std::size_t len) const override {
    return gethostname_fn ? gethostname_fn(name, len) : Os::gethostname(name, len);
  }
  int uname(struct utsname* buf) const override {
    return uname_fn ? uname_fn(buf) : Os::uname(buf);
  }
  int sysinfo(struct sysinfo* info) const override {
    return sysinfo_fn ? sysinfo_fn(info) : Os::sysinfo(info);
  }
  int clock_gettime(clockid_t clock, struct timespec* ts) const override {
    return clock_gettime_fn ? clock_gettime_fn(clock, ts) : Os::clock_gettime(clock, ts);
  }
  int sched_getaffinity(std::size_t size, cpu_set_t* mask) const override {
    return sched_getaffinity_fn ? sched_getaffinity_fn(size, mask)
                                : Os::sched_getaffinity(size, mask);
  }
  int nanosleep(const struct timespec* request, struct timespec* remain) const override {
    return nanosleep_fn ? nanosleep_fn(request, remain) : Os::nanosleep(request, remain);
  }
  pid_t getpid() const override { return getpid_fn ? getpid_fn() : Os::getpid(); }
};

}  // namespace test

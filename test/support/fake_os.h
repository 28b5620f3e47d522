// A hermetic seam for tests and fuzz targets. Files come from a fixture tree
// (the root, which holds only that fixture) or from in-memory texts that
// overlay it; each system call answers only what the test set, and a call
// the test left unset fails with ENOSYS (and is recorded in `unset_calls`),
// never with the live machine's answer.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace test {

#ifdef FIXTURES_DIR
// The directory of the fixture tree `name` under test/fixtures/.
inline std::string fixture(std::string_view name) {
  return std::string(FIXTURES_DIR) + "/" + std::string(name) + "/";
}
inline std::string empty_root() { return fixture("empty"); }
#else
// Without fixtures (the fuzz targets), a root that does not exist: every
// file and directory comes from the overlay or fails.
inline std::string empty_root() { return "/nonexistent-fixture-root/"; }
#endif

class FakeOs : public platform::Os {
 public:
  explicit FakeOs(std::string root = empty_root()) : Os(std::move(root)) {}

  // Texts by path relative to the root ("proc/meminfo", "proc/42/stat");
  // they take precedence over the fixture tree, by path or through a
  // directory handle alike.
  std::map<std::string, std::string, std::less<>> files;
  // Successive texts of a file: the n-th read gets the n-th text, and reads
  // after the last get the last. Takes precedence over `files`.
  std::map<std::string, std::vector<std::string>, std::less<>> sequences;
  // Reads per path, whichever way the file was opened.
  mutable std::map<std::string, int, std::less<>> reads;
  // The calls the code under test made that the test did not answer.
  mutable std::vector<std::string> unset_calls;

  std::function<long(int)> sysconf_fn;
  std::function<int(char*, std::size_t)> gethostname_fn;
  std::function<int(struct utsname*)> uname_fn;
  std::function<int(struct sysinfo*)> sysinfo_fn;
  std::function<int(clockid_t, struct timespec*)> clock_gettime_fn;
  std::function<int(std::size_t, cpu_set_t*)> sched_getaffinity_fn;
  std::function<int(const struct timespec*, struct timespec*)> nanosleep_fn;
  std::function<pid_t()> getpid_fn;
  std::function<int(const char*, struct statvfs*)> statvfs_fn;
  std::function<int(struct ifaddrs**)> getifaddrs_fn;
  std::function<void(struct ifaddrs*)> freeifaddrs_fn;
  std::function<void*(const char*, int)> dlopen_fn;
  std::function<void*(void*, const char*)> dlsym_fn;
  std::function<int(void*)> dlclose_fn;
  std::function<std::optional<platform::ProgramRun>(std::string_view,
                                                    std::span<const std::string_view>)>
      run_program_fn;

  int reads_of(std::string_view path) const {
    auto it = reads.find(path);
    return it == reads.end() ? 0 : it->second;
  }

  bool read_file(std::string_view path, std::string& out) const override {
    if (const std::string* text = overlay(path)) {
      out = *text;
      return true;
    }
    return Os::read_file(path, out);
  }
  bool read_file_at(const platform::Dir& dir, std::string_view name,
                    std::string& out) const override {
    std::string path = dir.path().empty() ? std::string(name) : dir.path() + "/" + std::string(name);
    if (const std::string* text = overlay(path)) {
      out = *text;
      return true;
    }
    return Os::read_file_at(dir, name, out);
  }

  long sysconf(int name) const override {
    if (!sysconf_fn) return unset("sysconf");
    return sysconf_fn(name);
  }
  int gethostname(char* name, std::size_t len) const override {
    if (!gethostname_fn) return unset("gethostname");
    return gethostname_fn(name, len);
  }
  int uname(struct utsname* buf) const override {
    if (!uname_fn) return unset("uname");
    return uname_fn(buf);
  }
  int sysinfo(struct sysinfo* info) const override {
    if (!sysinfo_fn) return unset("sysinfo");
    return sysinfo_fn(info);
  }
  int clock_gettime(clockid_t clock, struct timespec* ts) const override {
    if (!clock_gettime_fn) return unset("clock_gettime");
    return clock_gettime_fn(clock, ts);
  }
  int sched_getaffinity(std::size_t size, cpu_set_t* mask) const override {
    if (!sched_getaffinity_fn) return unset("sched_getaffinity");
    return sched_getaffinity_fn(size, mask);
  }
  int nanosleep(const struct timespec* request, struct timespec* remain) const override {
    if (!nanosleep_fn) return unset("nanosleep");
    return nanosleep_fn(request, remain);
  }
  pid_t getpid() const override {
    if (!getpid_fn) return unset("getpid");
    return getpid_fn();
  }
  int statvfs(const char* path, struct statvfs* buf) const override {
    if (!statvfs_fn) return unset("statvfs");
    return statvfs_fn(path, buf);
  }
  int getifaddrs(struct ifaddrs** list) const override {
    if (!getifaddrs_fn) return unset("getifaddrs");
    return getifaddrs_fn(list);
  }
  void freeifaddrs(struct ifaddrs* list) const override {
    if (!freeifaddrs_fn) {
      unset("freeifaddrs");
      return;
    }
    freeifaddrs_fn(list);
  }
  void* dlopen(const char* file, int mode) const override {
    if (!dlopen_fn) {
      unset("dlopen");
      return nullptr;
    }
    return dlopen_fn(file, mode);
  }
  void* dlsym(void* handle, const char* symbol) const override {
    if (!dlsym_fn) {
      unset("dlsym");
      return nullptr;
    }
    return dlsym_fn(handle, symbol);
  }
  int dlclose(void* handle) const override {
    if (!dlclose_fn) return unset("dlclose");
    return dlclose_fn(handle);
  }
  std::optional<platform::ProgramRun> run_program(
      std::string_view program, std::span<const std::string_view> args) const override {
    if (!run_program_fn) {
      unset("run_program");
      return std::nullopt;
    }
    return run_program_fn(program, args);
  }

 private:
  const std::string* overlay(std::string_view path) const {
    int n = ++reads[std::string(path)];
    if (auto it = sequences.find(path); it != sequences.end() && !it->second.empty()) {
      return &it->second[std::min<std::size_t>(static_cast<std::size_t>(n - 1),
                                               it->second.size() - 1)];
    }
    if (auto it = files.find(path); it != files.end()) return &it->second;
    return nullptr;
  }

  int unset(const char* call) const {
    unset_calls.emplace_back(call);
    errno = ENOSYS;
    return -1;
  }
};

}  // namespace test

// A hermetic seam for tests and fuzz targets, a whole implementation of the
// interface. Files come from a fixture tree (the root, which holds only that
// fixture, read as files are read on a live machine) or from in-memory texts
// that overlay it; each system call answers only what the test set, and a
// call the test left unset fails with ENOSYS (and is recorded in
// `unset_calls`), never with the live machine's answer.
#pragma once

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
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
  explicit FakeOs(std::string root = empty_root()) : tree_(std::move(root)) {}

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
  std::function<int(struct timex*)> adjtimex_fn;
  std::function<struct tm*(const time_t*, struct tm*)> localtime_r_fn;
  std::function<bool(int, std::string&)> netlink_dump_fn;

  // Fault injection. Every file read (by path, however it was opened),
  // directory open and listing, path resolution and system call is logged
  // in `events`, in order: "read proc/stat", "open proc", "list proc",
  // "resolve sys/class/hwmon/hwmon0/device", "call sysconf". The
  // `fail_nth`-th event equal to `fail` fails: a read or a listing as an
  // unreadable file, an open with a closed handle, a resolution as an
  // unresolvable path, a call as the C library
  // reports failure (-1, a null pointer, no program run) with `fail_errno`.
  // freeifaddrs and getpid cannot fail; they are logged all the same.
  mutable std::vector<std::string> events;
  std::string fail;
  int fail_nth = 1;
  int fail_errno = EIO;

  int reads_of(std::string_view path) const {
    auto it = reads.find(path);
    return it == reads.end() ? 0 : it->second;
  }

  bool read_file(std::string_view path, std::string& out) const override {
    if (std::optional<bool> done = answer_read(path, out)) return *done;
    return tree_.read_file(path, out);
  }
  bool read_file_at(const platform::Dir& dir, std::string_view name,
                    std::string& out) const override {
    if (std::optional<bool> done = answer_read(joined(dir, name), out)) return *done;
    return tree_.read_file_at(dir, name, out);
  }

  // The fake's answer to a read of `path`: an injected failure or an
  // overlay text; nothing when the fixture tree answers. A read that fails
  // still counts, and takes its turn in a sequence.
  std::optional<bool> answer_read(std::string_view path, std::string& out) const {
    const std::string* text = overlay(path);
    if (injected("read", path)) {
      out.clear();
      return false;
    }
    if (text) {
      out = *text;
      return true;
    }
    return std::nullopt;
  }
  platform::Dir open_dir(std::string_view path) const override {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (injected("open", path)) return {};
    return named(tree_.open_dir(path), std::string(path));
  }
  platform::Dir open_dir_at(const platform::Dir& dir, std::string_view name) const override {
    std::string path = joined(dir, name);
    if (injected("open", path)) return {};
    return named(tree_.open_dir_at(dir, name), std::move(path));
  }
  bool list_dir(const platform::Dir& dir, std::vector<platform::DirEntry>& out) const override {
    if (injected("list", path_of(dir))) {
      out.clear();
      return false;
    }
    return tree_.list_dir(dir, out);
  }
  bool real_path(std::string_view path, std::string& out) const override {
    if (injected("resolve", path)) {
      out.clear();
      return false;
    }
    return tree_.real_path(path, out);
  }

  // A directory the user names: "open <path>" for fault injection.
  platform::Dir open_user_dir(const char* path) const override {
    if (injected("open", path)) return {};
    return named(tree_.open_user_dir(path), std::string(path));
  }
  bool read_file_with_mtime_at(const platform::Dir& dir, std::string_view name, std::string& out,
                               struct timespec& mtime) const override {
    if (std::optional<bool> done = answer_read(joined(dir, name), out)) return *done;
    return tree_.read_file_with_mtime_at(dir, name, out, mtime);
  }

  long sysconf(int name) const override {
    if (injected("call", "sysconf")) return -1;
    if (!sysconf_fn) return unset("sysconf");
    return sysconf_fn(name);
  }
  int gethostname(char* name, std::size_t len) const override {
    if (injected("call", "gethostname")) return -1;
    if (!gethostname_fn) return unset("gethostname");
    return gethostname_fn(name, len);
  }
  int uname(struct utsname* buf) const override {
    if (injected("call", "uname")) return -1;
    if (!uname_fn) return unset("uname");
    return uname_fn(buf);
  }
  int sysinfo(struct sysinfo* info) const override {
    if (injected("call", "sysinfo")) return -1;
    if (!sysinfo_fn) return unset("sysinfo");
    return sysinfo_fn(info);
  }
  int clock_gettime(clockid_t clock, struct timespec* ts) const override {
    if (injected("call", "clock_gettime")) return -1;
    if (!clock_gettime_fn) return unset("clock_gettime");
    return clock_gettime_fn(clock, ts);
  }
  int sched_getaffinity(std::size_t size, cpu_set_t* mask) const override {
    if (injected("call", "sched_getaffinity")) return -1;
    if (!sched_getaffinity_fn) return unset("sched_getaffinity");
    return sched_getaffinity_fn(size, mask);
  }
  int nanosleep(const struct timespec* request, struct timespec* remain) const override {
    if (injected("call", "nanosleep")) return -1;
    if (!nanosleep_fn) return unset("nanosleep");
    return nanosleep_fn(request, remain);
  }
  pid_t getpid() const override {
    logged("call", "getpid");
    if (!getpid_fn) return unset("getpid");
    return getpid_fn();
  }
  int statvfs(const char* path, struct statvfs* buf) const override {
    if (injected("call", "statvfs")) return -1;
    if (!statvfs_fn) return unset("statvfs");
    return statvfs_fn(path, buf);
  }
  int getifaddrs(struct ifaddrs** list) const override {
    if (injected("call", "getifaddrs")) return -1;
    if (!getifaddrs_fn) return unset("getifaddrs");
    return getifaddrs_fn(list);
  }
  void freeifaddrs(struct ifaddrs* list) const override {
    logged("call", "freeifaddrs");
    if (!freeifaddrs_fn) {
      unset("freeifaddrs");
      return;
    }
    freeifaddrs_fn(list);
  }
  void* dlopen(const char* file, int mode) const override {
    if (injected("call", "dlopen")) return nullptr;
    if (!dlopen_fn) {
      unset("dlopen");
      return nullptr;
    }
    return dlopen_fn(file, mode);
  }
  void* dlsym(void* handle, const char* symbol) const override {
    if (injected("call", "dlsym")) return nullptr;
    if (!dlsym_fn) {
      unset("dlsym");
      return nullptr;
    }
    return dlsym_fn(handle, symbol);
  }
  int dlclose(void* handle) const override {
    if (injected("call", "dlclose")) return -1;
    if (!dlclose_fn) return unset("dlclose");
    return dlclose_fn(handle);
  }
  std::optional<platform::ProgramRun> run_program(
      std::string_view program, std::span<const std::string_view> args) const override {
    if (injected("call", "run_program")) return std::nullopt;
    if (!run_program_fn) {
      unset("run_program");
      return std::nullopt;
    }
    return run_program_fn(program, args);
  }
  int adjtimex(struct timex* buf) const override {
    if (injected("call", "adjtimex")) return -1;
    if (!adjtimex_fn) return unset("adjtimex");
    return adjtimex_fn(buf);
  }
  struct tm* localtime_r(const time_t* time, struct tm* out) const override {
    if (injected("call", "localtime_r")) return nullptr;
    if (!localtime_r_fn) {
      unset("localtime_r");
      return nullptr;
    }
    return localtime_r_fn(time, out);
  }
  bool netlink_dump(int type, std::string& out) const override {
    if (injected("call", "netlink_dump")) return false;
    if (!netlink_dump_fn) return unset("netlink_dump") == 0;
    return netlink_dump_fn(type, out);
  }
  Memos& memos() const override { return memos_; }

 private:
  // The fixture tree, read as a live machine's files are.
  platform::LiveOs tree_;
  mutable Memos memos_;
  // The path relative to the root of each open directory, by descriptor: a
  // descriptor is reused only after its handle has closed it, and every
  // open names its handle afresh.
  mutable std::map<int, std::string> dir_paths_;

  // The logs and the tables below are kept under one lock: statvfs is
  // asked on helper threads while the caller reads files.
  mutable std::recursive_mutex mutex_;

  platform::Dir named(platform::Dir dir, std::string path) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (dir.is_open()) dir_paths_[dir.fd()] = std::move(path);
    return dir;
  }
  std::string path_of(const platform::Dir& dir) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = dir.is_open() ? dir_paths_.find(dir.fd()) : dir_paths_.end();
    return it == dir_paths_.end() ? std::string() : it->second;
  }
  std::string joined(const platform::Dir& dir, std::string_view name) const {
    std::string path = path_of(dir);
    return path.empty() ? std::string(name) : path + "/" + std::string(name);
  }

  // Logs the event; true, with errno set, when it is the one to fail.
  bool injected(std::string_view kind, std::string_view what) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::string& event = logged(kind, what);
    if (event != fail || std::count(events.begin(), events.end(), event) != fail_nth) return false;
    errno = fail_errno;
    return true;
  }
  const std::string& logged(std::string_view kind, std::string_view what) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return events.emplace_back(std::string(kind) + " " + std::string(what));
  }

  const std::string* overlay(std::string_view path) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int n = ++reads[std::string(path)];
    if (auto it = sequences.find(path); it != sequences.end() && !it->second.empty()) {
      return &it->second[std::min<std::size_t>(static_cast<std::size_t>(n - 1),
                                               it->second.size() - 1)];
    }
    if (auto it = files.find(path); it != files.end()) return &it->second;
    return nullptr;
  }

  int unset(const char* call) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    unset_calls.emplace_back(call);
    errno = ENOSYS;
    return -1;
  }
};

}  // namespace test

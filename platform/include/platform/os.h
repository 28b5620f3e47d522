// The seam between this library and the operating system.
//
// Every question the library asks of the machine goes through an `Os`: files
// and directories are opened relative to a root directory ("/" on a live
// machine, a fixture tree in tests), and the handful of system calls are
// virtual so that a test can give a canned answer or a failure. The live
// implementation forwards each call to the C library unchanged, with the C
// library's return conventions. Nothing below this interface reaches the
// kernel.
#pragma once

#include <ifaddrs.h>
#include <sched.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <time.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An open directory: its descriptor, closed when the handle goes, and its
// path relative to the root of the `Os` that opened it ("proc/42/task"; ""
// for the root itself), which names it in a test's fake. A default handle is
// closed and answers nothing.
class Dir {
 public:
  Dir() = default;
  Dir(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~Dir();
  Dir(Dir&& other) noexcept;
  Dir& operator=(Dir&& other) noexcept;
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// One entry of a directory listing. `type` is the DT_* value the file system
// gives (DT_UNKNOWN where it gives none); "." and ".." are never listed.
struct DirEntry {
  std::string name;
  unsigned char type;
};

// What a program run through `run_program` left behind.
struct ProgramRun {
  int status = 0;      // as waitpid(2) reports it: test with WIFEXITED and friends
  std::string output;  // everything it wrote to standard output
};

// A value computed at most once per `Os` and kept for the life of that seam
// (for the live seam: the life of the process). Safe against concurrent
// first use; later reads take no lock. A test can see whether it has been
// computed and reset it.
template <class T>
class Memo {
 public:
  template <class Compute>
  const T& get(Compute&& compute) const {
    if (!ready_.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!ready_.load(std::memory_order_relaxed)) {
        value_ = compute();
        ready_.store(true, std::memory_order_release);
      }
    }
    return value_;
  }
  bool computed() const { return ready_.load(std::memory_order_acquire); }
  // Not to be called while another thread may read the value.
  void reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.store(false, std::memory_order_release);
  }

 private:
  mutable std::mutex mutex_;
  mutable std::atomic<bool> ready_{false};
  mutable T value_{};
};

class Os {
 public:
  // `root` is the directory that kernel paths such as "proc/meminfo" are
  // resolved against; it is joined as given, so "/" and "fixtures/x/" both
  // work.
  explicit Os(std::string root = "/");
  virtual ~Os() = default;
  Os(const Os&) = delete;
  Os& operator=(const Os&) = delete;

  // ---- files and directories, relative to the root --------------------

  // Reads the whole file at `path` (relative to the root, no leading '/')
  // into `out`, replacing its contents and reusing its capacity. Reads until
  // end of file, since /proc and /sys report a size of 0 or 4096 whatever
  // they hold. Returns false, with `out` empty, when the file cannot be
  // opened or read, or exceeds 64 MiB.
  virtual bool read_file(std::string_view path, std::string& out) const;
  // The same, for the file `name` (a single component or a relative path)
  // in the open directory `dir`: one openat, no path rebuilt from the root.
  virtual bool read_file_at(const Dir& dir, std::string_view name, std::string& out) const;

  // Opens the directory at `path` relative to the root ("" for the root), or
  // `name` inside `dir`. A closed handle when it cannot be opened.
  virtual Dir open_dir(std::string_view path) const;
  virtual Dir open_dir_at(const Dir& dir, std::string_view name) const;

  // Lists `dir` into `out` (replaced, capacity reused), in the order the
  // file system gives. False, with `out` empty, when it cannot be read.
  virtual bool list_dir(const Dir& dir, std::vector<DirEntry>& out) const;

  // ---- system calls ----------------------------------------------------

  virtual long sysconf(int name) const;
  virtual int gethostname(char* name, std::size_t len) const;
  virtual int uname(struct utsname* buf) const;
  virtual int sysinfo(struct sysinfo* info) const;
  virtual int clock_gettime(clockid_t clock, struct timespec* ts) const;
  virtual int sched_getaffinity(std::size_t size, cpu_set_t* mask) const;
  virtual int nanosleep(const struct timespec* request, struct timespec* remain) const;
  virtual pid_t getpid() const;
  // statvfs of `path`, an absolute path in this mount namespace (a mount
  // point as the mount table names it), not resolved against the root:
  // a fixture tree holds no file systems.
  virtual int statvfs(const char* path, struct statvfs* buf) const;
  // The interface-address list; whatever getifaddrs returned must be given
  // back to freeifaddrs of the same seam.
  virtual int getifaddrs(struct ifaddrs** list) const;
  virtual void freeifaddrs(struct ifaddrs* list) const;
  // The dynamic loader, as dlopen(3), dlsym(3) and dlclose(3).
  virtual void* dlopen(const char* file, int mode) const;
  virtual void* dlsym(void* handle, const char* symbol) const;
  virtual int dlclose(void* handle) const;
  // Runs `program`, looked up on PATH and started directly (no shell), with
  // `args` after its name: standard input empty, standard output captured,
  // standard error discarded, no other descriptor inherited. Waits for it
  // without a time limit. Nothing when it cannot be started, or when its
  // output exceeds 64 MiB (read to its end and dropped) or cannot be read.
  virtual std::optional<ProgramRun> run_program(std::string_view program,
                                                std::span<const std::string_view> args) const;

  const std::string& root() const { return root_; }

  // Figures looked up once per seam and kept: for the live seam, once per
  // process.
  struct Memos {
    // The control group's CPU quota in processors, rounded up and lowered
    // to the processors available when it was looked up; nothing without a
    // quota.
    Memo<std::optional<std::uint32_t>> cpu_limit;
  };
  Memos& memos() const { return memos_; }

 private:
  std::string root_;
  mutable Memos memos_;
};

// The live machine: root "/", every call answered by the kernel.
const Os& live_os();

// Sleeps the whole of `interval` through `os`: a signal that cuts the sleep
// short is followed by a sleep for the time that remained. Any other
// failure ends the sleep.
void sleep_fully(const Os& os, struct timespec interval);

}  // namespace platform

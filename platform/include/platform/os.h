// The seam between this library and the operating system.
//
// Every question the library asks of the machine goes through an `Os`, an
// interface: files and directories are opened relative to a root directory
// ("/" on a live machine), and the handful of system calls are answered by
// the implementation. The live one (`LiveOs`) forwards each call to the C
// library; a test gives its own, with canned answers or failures. Nothing
// below this interface reaches the kernel.
#pragma once

#include <ifaddrs.h>
#include <sched.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/timex.h>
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

// An open directory: its descriptor, closed when the handle goes. A default
// handle is closed and answers nothing.
class Dir {
 public:
  Dir() = default;
  explicit Dir(int fd) : fd_(fd) {}
  ~Dir();
  Dir(Dir&& other) noexcept;
  Dir& operator=(Dir&& other) noexcept;
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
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

// The questions this library asks of the operating system. Paths are
// relative to the seam's root directory (no leading '/').
class Os {
 public:
  virtual ~Os() = default;
  Os(const Os&) = delete;
  Os& operator=(const Os&) = delete;

  // ---- files and directories, relative to the root --------------------

  // Reads the whole file at `path` (relative to the root, no leading '/')
  // into `out`, replacing its contents and reusing its capacity. Reads until
  // end of file, since /proc and /sys report a size of 0 or 4096 whatever
  // they hold. Returns false, with `out` empty, when the file cannot be
  // opened or read, or exceeds 64 MiB; errno then says why (EFBIG for the
  // size), so that a caller can report the failure.
  virtual bool read_file(std::string_view path, std::string& out) const = 0;
  // The same, for the file `name` (a single component or a relative path)
  // in the open directory `dir`: one openat, no path rebuilt from the root.
  virtual bool read_file_at(const Dir& dir, std::string_view name, std::string& out) const = 0;

  // Opens the directory at `path` relative to the root ("" for the root), or
  // `name` inside `dir`. A closed handle when it cannot be opened, errno
  // saying why.
  virtual Dir open_dir(std::string_view path) const = 0;
  virtual Dir open_dir_at(const Dir& dir, std::string_view name) const = 0;

  // Lists `dir` into `out` (replaced, capacity reused), in the order the
  // file system gives. False, with `out` empty, when it cannot be read.
  virtual bool list_dir(const Dir& dir, std::vector<DirEntry>& out) const = 0;

  // ---- directories the user names --------------------------------------

  // Opens the directory at `path`, an absolute path in this mount namespace
  // that the user gave, not resolved against the root (as statvfs's mount
  // points are not). A closed handle when it cannot be opened, errno saying
  // why.
  virtual Dir open_user_dir(const char* path) const = 0;
  // read_file_at, and the modification time of the file read: fstat(2) of
  // the descriptor it was read through, so a symbolic link gives its
  // target's. `mtime` is left unchanged on failure.
  virtual bool read_file_with_mtime_at(const Dir& dir, std::string_view name, std::string& out,
                                       struct timespec& mtime) const = 0;
  // The canonical absolute path of `path` (relative to the root), every
  // symbolic link resolved, as realpath(3) gives it, into `out` (replaced).
  // False, with `out` empty and errno saying why, when it cannot be
  // resolved. sysfs names a device by where its links lead.
  virtual bool real_path(std::string_view path, std::string& out) const = 0;

  // ---- system calls ----------------------------------------------------

  virtual long sysconf(int name) const = 0;
  virtual int gethostname(char* name, std::size_t len) const = 0;
  virtual int uname(struct utsname* buf) const = 0;
  virtual int sysinfo(struct sysinfo* info) const = 0;
  virtual int clock_gettime(clockid_t clock, struct timespec* ts) const = 0;
  virtual int sched_getaffinity(std::size_t size, cpu_set_t* mask) const = 0;
  virtual int nanosleep(const struct timespec* request, struct timespec* remain) const = 0;
  virtual pid_t getpid() const = 0;
  // statvfs of `path`, an absolute path in this mount namespace (a mount
  // point as the mount table names it), not resolved against the root:
  // a fixture tree holds no file systems.
  virtual int statvfs(const char* path, struct statvfs* buf) const = 0;
  // The interface-address list; whatever getifaddrs returned must be given
  // back to freeifaddrs of the same seam.
  virtual int getifaddrs(struct ifaddrs** list) const = 0;
  virtual void freeifaddrs(struct ifaddrs* list) const = 0;
  // The dynamic loader, as dlopen(3), dlsym(3) and dlclose(3).
  virtual void* dlopen(const char* file, int mode) const = 0;
  virtual void* dlsym(void* handle, const char* symbol) const = 0;
  virtual int dlclose(void* handle) const = 0;
  // Runs `program`, looked up on PATH and started directly (no shell), with
  // `args` after its name: standard input empty, standard output captured,
  // standard error discarded, no other descriptor inherited. Waits for it
  // without a time limit. Nothing when it cannot be started, or when its
  // output exceeds 64 MiB (read to its end and dropped) or cannot be read.
  virtual std::optional<ProgramRun> run_program(std::string_view program,
                                                std::span<const std::string_view> args) const = 0;
  // The kernel clock's adjustment state, as adjtimex(2) with `modes` 0 (a
  // question only: nothing is set). Returns the clock state (TIME_OK ...
  // TIME_ERROR) or -1.
  virtual int adjtimex(struct timex* buf) const = 0;
  // The local time of `time`, as localtime_r(3): the zone as TZ or
  // etc/localtime of the process's own file system says (not the root's).
  virtual struct tm* localtime_r(const time_t* time, struct tm* out) const = 0;
  // A dump of the routing socket (NETLINK_ROUTE): a request of `type`
  // (RTM_GETLINK ...) for every object, its answers' bytes, every message
  // up to NLMSG_DONE, into `out` (replaced, capacity reused). False, with
  // errno, when the socket cannot be had, the request is not sent, an
  // answer cannot be read or the kernel answers with an error.
  virtual bool netlink_dump(int type, std::string& out) const = 0;

  // Figures looked up once per seam and kept: for the live seam, once per
  // process.
  struct Memos {
    // The control group's CPU quota in processors, rounded up and lowered
    // to the processors available when it was looked up; nothing without a
    // quota.
    Memo<std::optional<std::uint32_t>> cpu_limit;
  };
  virtual Memos& memos() const = 0;

 protected:
  Os() = default;
};

// The seam of the running machine: files resolved against `root`, every
// call forwarded to the C library unchanged, with its return conventions.
class LiveOs final : public Os {
 public:
  // `root` is the directory that kernel paths such as "proc/meminfo" are
  // resolved against; it is joined as given, so "/" and "fixtures/x/" both
  // work.
  explicit LiveOs(std::string root = "/");

  bool read_file(std::string_view path, std::string& out) const override;
  bool read_file_at(const Dir& dir, std::string_view name, std::string& out) const override;
  Dir open_dir(std::string_view path) const override;
  Dir open_dir_at(const Dir& dir, std::string_view name) const override;
  bool list_dir(const Dir& dir, std::vector<DirEntry>& out) const override;
  Dir open_user_dir(const char* path) const override;
  bool read_file_with_mtime_at(const Dir& dir, std::string_view name, std::string& out,
                               struct timespec& mtime) const override;
  bool real_path(std::string_view path, std::string& out) const override;
  long sysconf(int name) const override;
  int gethostname(char* name, std::size_t len) const override;
  int uname(struct utsname* buf) const override;
  int sysinfo(struct sysinfo* info) const override;
  int clock_gettime(clockid_t clock, struct timespec* ts) const override;
  int sched_getaffinity(std::size_t size, cpu_set_t* mask) const override;
  int nanosleep(const struct timespec* request, struct timespec* remain) const override;
  pid_t getpid() const override;
  int statvfs(const char* path, struct statvfs* buf) const override;
  int getifaddrs(struct ifaddrs** list) const override;
  void freeifaddrs(struct ifaddrs* list) const override;
  void* dlopen(const char* file, int mode) const override;
  void* dlsym(void* handle, const char* symbol) const override;
  int dlclose(void* handle) const override;
  std::optional<ProgramRun> run_program(std::string_view program,
                                        std::span<const std::string_view> args) const override;
  int adjtimex(struct timex* buf) const override;
  struct tm* localtime_r(const time_t* time, struct tm* out) const override;
  bool netlink_dump(int type, std::string& out) const override;
  Memos& memos() const override { return memos_; }

  const std::string& root() const { return root_; }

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

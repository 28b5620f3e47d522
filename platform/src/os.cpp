#include "platform/os.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <limits.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

extern char** environ;

namespace platform {
namespace {

// Files larger than this are not system statistics; refusing them bounds the
// memory a broken or hostile file can make us allocate.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;
// One page covers nearly every /proc and /sys file in a single read.
constexpr std::size_t kFirstRead = 4096;

// Copies `a` and `b` into `out` as one NUL-terminated path; false when it
// does not fit.
bool join(std::string_view a, std::string_view b, char (&out)[PATH_MAX]) {
  if (a.size() + b.size() + 1 > sizeof out) {
    errno = ENAMETOOLONG;
    return false;
  }
  // memcpy must not be given the null data of an empty view.
  if (!a.empty()) std::memcpy(out, a.data(), a.size());
  if (!b.empty()) std::memcpy(out + a.size(), b.data(), b.size());
  out[a.size() + b.size()] = '\0';
  return true;
}

int open_retrying(int at, const char* path, int flags) {
  int fd;
  do {
    fd = ::openat(at, path, flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The one routine that reads a kernel file: from the open descriptor `fd`
// (closed here) to end of file into `out`, capacity reused. On failure errno
// is that of the failed read (EFBIG past the size cap), whatever close does.
bool read_to_end(int fd, std::string& out) {
  std::size_t size = 0;
  bool ok = true;
  int error = 0;
  for (;;) {
    if (out.size() == size) {
      if (size >= kMaxFileSize) {
        ok = false;
        error = EFBIG;
        break;
      }
      // resize_and_overwrite would spare the zero-fill, but the fill of a
      // reused buffer is cheap next to the kernel read.
      out.resize(size == 0 ? kFirstRead : size * 2);
    }
    ssize_t n = ::read(fd, out.data() + size, out.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      error = errno;
      break;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(ok ? size : 0);
  if (!ok) errno = error;
  return ok;
}

// A record of getdents64(2), which the C library wraps only since glibc
// 2.30: inode (8 bytes), offset (8), record length (2), type (1), then the
// NUL-terminated name. Read field by field, since records are packed.
constexpr std::size_t kDirentLength = 16;
constexpr std::size_t kDirentType = 18;
constexpr std::size_t kDirentName = 19;

}  // namespace

Dir::~Dir() {
  if (fd_ >= 0) ::close(fd_);
}

Dir::Dir(Dir&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Dir& Dir::operator=(Dir&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

LiveOs::LiveOs(std::string root) : root_(std::move(root)) {
  if (root_.empty() || root_.back() != '/') root_.push_back('/');
}

bool LiveOs::read_file(std::string_view path, std::string& out) const {
  out.clear();
  char full[PATH_MAX];
  if (!join(root_, path, full)) return false;
  int fd = open_retrying(AT_FDCWD, full, O_RDONLY);
  if (fd < 0) return false;
  return read_to_end(fd, out);
}

namespace {

// The file `name` of the open directory `dir`, opened for reading: its
// descriptor, or -1 with errno saying why.
int open_file_at(const Dir& dir, std::string_view name) {
  if (!dir.is_open()) {
    errno = EBADF;
    return -1;
  }
  char relative[PATH_MAX];
  if (!join(name, {}, relative)) return -1;
  return open_retrying(dir.fd(), relative, O_RDONLY);
}

}  // namespace

bool LiveOs::read_file_at(const Dir& dir, std::string_view name, std::string& out) const {
  out.clear();
  int fd = open_file_at(dir, name);
  if (fd < 0) return false;
  return read_to_end(fd, out);
}

Dir LiveOs::open_dir(std::string_view path) const {
  char full[PATH_MAX];
  if (!join(root_, path, full)) return {};
  int fd = open_retrying(AT_FDCWD, full, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return {};
  return Dir(fd);
}

Dir LiveOs::open_dir_at(const Dir& dir, std::string_view name) const {
  char relative[PATH_MAX];
  if (!dir.is_open()) {
    errno = EBADF;
    return {};
  }
  if (!join(name, {}, relative)) return {};
  int fd = open_retrying(dir.fd(), relative, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return {};
  return Dir(fd);
}

Dir LiveOs::open_user_dir(const char* path) const {
  int fd = open_retrying(AT_FDCWD, path, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return {};
  return Dir(fd);
}

bool LiveOs::read_file_with_mtime_at(const Dir& dir, std::string_view name, std::string& out,
                                     struct timespec& mtime) const {
  out.clear();
  int fd = open_file_at(dir, name);
  if (fd < 0) return false;
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  if (!read_to_end(fd, out)) return false;
  mtime = status.st_mtim;
  return true;
}

bool LiveOs::real_path(std::string_view path, std::string& out) const {
  out.clear();
  char full[PATH_MAX];
  if (!join(root_, path, full)) return false;
  char resolved[PATH_MAX];
  if (::realpath(full, resolved) == nullptr) return false;
  out = resolved;
  return true;
}

bool LiveOs::list_dir(const Dir& dir, std::vector<DirEntry>& out) const {
  out.clear();
  if (!dir.is_open()) return false;
  // A handle may be listed more than once.
  if (::lseek(dir.fd(), 0, SEEK_SET) < 0) return false;
  alignas(8) char buffer[32768];
  for (;;) {
    long n = ::syscall(SYS_getdents64, dir.fd(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return false;
    }
    if (n == 0) return true;
    for (long at = 0; at < n;) {
      const char* record = buffer + at;
      unsigned short length;
      std::memcpy(&length, record + kDirentLength, sizeof length);
      if (length == 0) break;  // never written by the kernel; ends a bad buffer
      at += length;
      std::string_view name = record + kDirentName;
      if (name == "." || name == "..") continue;
      out.push_back(DirEntry{std::string(name), static_cast<unsigned char>(record[kDirentType])});
    }
  }
}

long LiveOs::sysconf(int name) const { return ::sysconf(name); }

int LiveOs::gethostname(char* name, std::size_t len) const {
  return ::gethostname(name, len);
}

int LiveOs::uname(struct utsname* buf) const { return ::uname(buf); }

int LiveOs::sysinfo(struct sysinfo* info) const { return ::sysinfo(info); }

int LiveOs::clock_gettime(clockid_t clock, struct timespec* ts) const {
  return ::clock_gettime(clock, ts);
}

int LiveOs::adjtimex(struct timex* buf) const {
  buf->modes = 0;
  return ::adjtimex(buf);
}

struct tm* LiveOs::localtime_r(const time_t* time, struct tm* out) const {
  return ::localtime_r(time, out);
}

bool LiveOs::netlink_dump(int type, std::string& out) const {
  out.clear();
  int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return false;
  struct {
    struct nlmsghdr header;
    struct ifinfomsg info;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = static_cast<__u16>(type);
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = 1;
  request.info.ifi_family = AF_UNSPEC;
  struct sockaddr_nl kernel {};
  kernel.nl_family = AF_NETLINK;
  auto fail = [fd]() {
    int error = errno;
    ::close(fd);
    errno = error;
    return false;
  };
  ssize_t sent;
  do {
    sent = ::sendto(fd, &request, sizeof request, 0, reinterpret_cast<struct sockaddr*>(&kernel),
                    sizeof kernel);
  } while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(sizeof request)) return fail();
  // The kernel fills each answer up to 32 KiB; a larger buffer never
  // truncates one, and MSG_TRUNC tells if it would have.
  constexpr std::size_t kChunk = 64 * 1024;
  for (;;) {
    std::size_t start = out.size();
    out.resize(start + kChunk);
    ssize_t n;
    do {
      n = ::recv(fd, out.data() + start, kChunk, MSG_TRUNC);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return fail();
    if (static_cast<std::size_t>(n) > kChunk) {
      errno = EMSGSIZE;
      return fail();
    }
    out.resize(start + static_cast<std::size_t>(n));
    if (n == 0) {
      errno = EPROTO;
      return fail();
    }
    // Look through the answer for the end of the dump or an error.
    std::size_t at = start;
    while (at + sizeof(struct nlmsghdr) <= out.size()) {
      struct nlmsghdr h;
      std::memcpy(&h, out.data() + at, sizeof h);
      if (h.nlmsg_len < sizeof h || h.nlmsg_len > out.size() - at) break;
      if (h.nlmsg_type == NLMSG_ERROR) {
        struct nlmsgerr e {};
        if (h.nlmsg_len >= NLMSG_LENGTH(sizeof e)) std::memcpy(&e, out.data() + at + sizeof h, sizeof e);
        errno = e.error < 0 ? -e.error : EPROTO;
        out.clear();
        return fail();
      }
      if (h.nlmsg_type == NLMSG_DONE) {
        ::close(fd);
        return true;
      }
      at += NLMSG_ALIGN(h.nlmsg_len);
    }
  }
}

int LiveOs::sched_getaffinity(std::size_t size, cpu_set_t* mask) const {
  return ::sched_getaffinity(0, size, mask);
}

int LiveOs::nanosleep(const struct timespec* request, struct timespec* remain) const {
  return ::nanosleep(request, remain);
}

pid_t LiveOs::getpid() const { return ::getpid(); }

int LiveOs::statvfs(const char* path, struct statvfs* buf) const {
  int result;
  do {
    result = ::statvfs(path, buf);
  } while (result != 0 && errno == EINTR);
  return result;
}

int LiveOs::getifaddrs(struct ifaddrs** list) const { return ::getifaddrs(list); }

void LiveOs::freeifaddrs(struct ifaddrs* list) const { ::freeifaddrs(list); }

void* LiveOs::dlopen(const char* file, int mode) const { return ::dlopen(file, mode); }

void* LiveOs::dlsym(void* handle, const char* symbol) const { return ::dlsym(handle, symbol); }

int LiveOs::dlclose(void* handle) const { return ::dlclose(handle); }

namespace {

// Pipe ends and spawn attributes, released on every path.
struct SpawnResources {
  int pipe[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  bool actions_ready = false;

  ~SpawnResources() {
    for (int fd : pipe) {
      if (fd >= 0) ::close(fd);
    }
    if (actions_ready) posix_spawn_file_actions_destroy(&actions);
  }
  void close_end(int i) {
    if (pipe[i] >= 0) ::close(std::exchange(pipe[i], -1));
  }
};

// glibc 2.34 and later can close every other descriptor in the child; it is
// looked up at run time so that the add-on still loads on older C
// libraries, where the descriptors that Node.js and libuv open (all
// close-on-exec) are left to the exec.
using AddCloseFrom = int (*)(posix_spawn_file_actions_t*, int);
AddCloseFrom add_closefrom() {
  static const AddCloseFrom fn = reinterpret_cast<AddCloseFrom>(
      ::dlsym(RTLD_DEFAULT, "posix_spawn_file_actions_addclosefrom_np"));
  return fn;
}

}  // namespace

std::optional<ProgramRun> LiveOs::run_program(std::string_view program,
                                          std::span<const std::string_view> args) const {
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back(program);
  for (std::string_view arg : args) words.emplace_back(arg);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  SpawnResources r;
  if (::pipe2(r.pipe, O_CLOEXEC) != 0) return std::nullopt;
  if (posix_spawn_file_actions_init(&r.actions) != 0) return std::nullopt;
  r.actions_ready = true;
  if (posix_spawn_file_actions_addopen(&r.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(&r.actions, r.pipe[1], STDOUT_FILENO) != 0 ||
      posix_spawn_file_actions_addopen(&r.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0) {
    return std::nullopt;
  }
  if (AddCloseFrom closefrom = add_closefrom()) {
    if (closefrom(&r.actions, STDERR_FILENO + 1) != 0) return std::nullopt;
  }

  pid_t pid;
  // posix_spawnp looks the program up on PATH and starts it directly; the
  // C library forks with vfork semantics, so a large parent costs nothing.
  if (posix_spawnp(&pid, argv[0], &r.actions, nullptr, argv.data(), environ) != 0) {
    return std::nullopt;
  }
  r.close_end(1);

  // Standard error goes to /dev/null and standard input is empty, so the
  // one pipe cannot deadlock: read it to end of file, then reap the child.
  ProgramRun run;
  bool whole = true;
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(r.pipe[0], chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      whole = false;
      break;
    }
    if (n == 0) break;
    // Past the cap the output is drained, so that the child is never
    // blocked on a full pipe, but a cut output is never handed on as if it
    // were whole.
    if (!whole) continue;
    if (run.output.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
      whole = false;
      run.output = std::string();
      continue;
    }
    run.output.append(chunk, static_cast<std::size_t>(n));
  }
  r.close_end(0);

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != pid || !whole) return std::nullopt;
  run.status = status;
  return run;
}

void sleep_fully(const Os& os, struct timespec interval) {
  struct timespec remain {};
  while (os.nanosleep(&interval, &remain) != 0 && errno == EINTR) interval = remain;
}

const Os& live_os() {
  static const LiveOs os;
  return os;
}

}  // namespace platform

#include "platform/os.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// Files larger than this are not system statistics; refusing them bounds the
// memory a broken or hostile file can make us allocate.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;
// One page covers nearly every /proc and /sys file in a single read.
constexpr std::size_t kFirstRead = 4096;

}  // namespace

Os::Os(std::string root) : root_(std::move(root)) {
  if (root_.empty() || root_.back() != '/') root_.push_back('/');
}

bool Os::read_file(std::string_view path, std::string& out) const {
  out.clear();
  char full[PATH_MAX];
  if (root_.size() + path.size() + 1 > sizeof full) return false;
  std::memcpy(full, root_.data(), root_.size());
  std::memcpy(full + root_.size(), path.data(), path.size());
  full[root_.size() + path.size()] = '\0';

  int fd;
  do {
    fd = ::open(full, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;

  std::size_t size = 0;
  bool ok = true;
  for (;;) {
    if (out.size() == size) {
      std::size_t grown = size == 0 ? kFirstRead : size * 2;
      if (size >= kMaxFileSize) {
        ok = false;
        break;
      }
      // resize_and_overwrite would spare the zero-fill, but the fill of a
      // reused buffer is cheap next to the kernel read.
      out.resize(grown);
    }
    ssize_t n = ::read(fd, out.data() + size, out.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(ok ? size : 0);
  return ok;
}

long Os::sysconf(int name) const { return ::sysconf(name); }

int Os::gethostname(char* name, std::size_t len) const {
  return ::gethostname(name, len);
}

int Os::uname(struct utsname* buf) const { return ::uname(buf); }

int Os::sysinfo(struct sysinfo* info) const { return ::sysinfo(info); }

int Os::clock_gettime(clockid_t clock, struct timespec* ts) const {
  return ::clock_gettime(clock, ts);
}

int Os::sched_getaffinity(std::size_t size, cpu_set_t* mask) const {
  return ::sched_getaffinity(0, size, mask);
}

int Os::nanosleep(const struct timespec* request, struct timespec* remain) const {
  return ::nanosleep(request, remain);
}

pid_t Os::getpid() const { return ::getpid(); }

void sleep_fully(const Os& os, struct timespec interval) {
  struct timespec remain {};
  while (os.nanosleep(&interval, &remain) != 0 && errno == EINTR) interval = remain;
}

const Os& live_os() {
  static const Os os;
  return os;
}

}  // namespace platform

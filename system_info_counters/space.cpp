#include "space.h"

#include <pthread.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>

namespace system_info_counters {

bool may_hang(std::string_view fs_type) {
  static constexpr std::array<std::string_view, 30> kTypes = {
      // network and cluster file systems of the kernel
      "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "ceph", "9p", "afs", "coda", "lustre",
      "glusterfs", "gfs2", "ocfs2", "orangefs", "pvfs2", "beegfs", "gpfs", "davfs",
      // FUSE clients of a network service
      "fuse.sshfs", "fuse.glusterfs", "fuse.ceph-fuse", "fuse.s3fs", "fuse.rclone",
      "fuse.gcsfuse", "fuse.mfs", "fuse.juicefs", "fuse.curlftpfs", "fuse.davfs2",
      // an automount point mounts (perhaps over the network) when asked
      "autofs",
  };
  for (std::string_view t : kTypes) {
    if (t == fs_type) return true;
  }
  return false;
}

struct SpaceQuestion::State {
  const platform::Os* os = nullptr;
  std::string key;
  std::string path;
  // A condition variable on the monotonic clock, made with the C library's
  // own calls: libstdc++'s wait_until on steady_clock calls
  // pthread_cond_clockwait, which glibc has only from 2.30 on.
  State() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&answered, &attr);
    pthread_condattr_destroy(&attr);
  }
  ~State() { pthread_cond_destroy(&answered); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  std::mutex mutex;
  pthread_cond_t answered;
  bool done = false;
  // Set when a caller stopped waiting: later callers do not wait again.
  bool overdue = false;
  SpaceAnswer answer;
};

namespace {

// The questions not yet returned. Never destroyed: a helper thread still
// blocked in the kernel at exit must find it intact when it returns.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<SpaceQuestion::State>, std::less<>> outstanding;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

SpaceAnswer statvfs_answer(const platform::Os& os, const char* path) {
  SpaceAnswer a;
  // read_space returns as soon as statvfs fails, errno as it left it.
  if (std::optional<platform::FileSystemSpace> space = platform::read_space(os, path)) {
    a.kind = SpaceAnswer::Kind::figures;
    a.figures = *space;
  } else {
    a.kind = SpaceAnswer::Kind::failed;
    a.error = errno;
  }
  return a;
}

void finish(const std::shared_ptr<SpaceQuestion::State>& q, SpaceAnswer answer) {
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->answer = answer;
    q->done = true;
  }
  pthread_cond_broadcast(&q->answered);
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.outstanding.find(q->key);
  if (it != r.outstanding.end() && it->second == q) r.outstanding.erase(it);
}

void* ask(void* arg) {
  // The thread owns one reference to the question, handed over here.
  std::shared_ptr<SpaceQuestion::State> q(
      std::move(*static_cast<std::shared_ptr<SpaceQuestion::State>*>(arg)));
  delete static_cast<std::shared_ptr<SpaceQuestion::State>*>(arg);
  finish(q, statvfs_answer(*q->os, q->path.c_str()));
  return nullptr;
}

// A detached thread with a small stack: statvfs needs little, and the
// thread may stay blocked for as long as the server is gone.
bool start_thread(const std::shared_ptr<SpaceQuestion::State>& q) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, std::size_t{256} << 10);
  auto* handed = new std::shared_ptr<SpaceQuestion::State>(q);
  pthread_t thread;
  int started = pthread_create(&thread, &attr, ask, handed);
  pthread_attr_destroy(&attr);
  if (started != 0) {
    delete handed;
    return false;
  }
  return true;
}

}  // namespace

SpaceQuestion SpaceQuestion::begin(const platform::Os& os, const std::string& mount_point,
                                   std::string_view device) {
  std::string key = mount_point;
  key.push_back('\0');
  key.append(device);
  Registry& r = registry();
  std::shared_ptr<State> q;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.outstanding.find(key);
    if (it != r.outstanding.end()) return SpaceQuestion(it->second);
    q = std::make_shared<State>();
    q->os = &os;
    q->key = key;
    q->path = mount_point;
    r.outstanding.emplace(std::move(key), q);
  }
  if (!start_thread(q)) {
    SpaceAnswer failed;
    failed.kind = SpaceAnswer::Kind::failed;
    failed.error = EAGAIN;
    finish(q, failed);
  }
  return SpaceQuestion(std::move(q));
}

SpaceAnswer SpaceQuestion::await(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  if (!state_->done && !state_->overdue) {
    // steady_clock is CLOCK_MONOTONIC on Linux.
    auto since_epoch = deadline.time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    struct timespec until {};
    until.tv_sec = static_cast<time_t>(seconds.count());
    until.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count());
    while (!state_->done) {
      int waited = pthread_cond_timedwait(&state_->answered, lock.mutex()->native_handle(), &until);
      if (waited == ETIMEDOUT) break;
    }
  }
  if (state_->done) return state_->answer;
  state_->overdue = true;
  return SpaceAnswer{};
}

SpaceAnswer ask_directly(const platform::Os& os, const std::string& mount_point) {
  return statvfs_answer(os, mount_point.c_str());
}

std::size_t outstanding_questions() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.outstanding.size();
}

std::string errno_name(int error) {
  static constexpr std::pair<int, std::string_view> kNames[] = {
      {EPERM, "EPERM"},           {ENOENT, "ENOENT"},         {EINTR, "EINTR"},
      {EIO, "EIO"},               {ENXIO, "ENXIO"},           {EBADF, "EBADF"},
      {EAGAIN, "EAGAIN"},         {ENOMEM, "ENOMEM"},         {EACCES, "EACCES"},
      {EFAULT, "EFAULT"},         {EBUSY, "EBUSY"},           {ENODEV, "ENODEV"},
      {ENOTDIR, "ENOTDIR"},       {EINVAL, "EINVAL"},         {ENAMETOOLONG, "ENAMETOOLONG"},
      {ENOSYS, "ENOSYS"},         {ELOOP, "ELOOP"},           {ENOLINK, "ENOLINK"},
      {EOVERFLOW, "EOVERFLOW"},   {ENOTCONN, "ENOTCONN"},     {ESHUTDOWN, "ESHUTDOWN"},
      {ETIMEDOUT, "ETIMEDOUT"},   {ECONNREFUSED, "ECONNREFUSED"}, {EHOSTDOWN, "EHOSTDOWN"},
      {EHOSTUNREACH, "EHOSTUNREACH"}, {ESTALE, "ESTALE"},     {EREMOTEIO, "EREMOTEIO"},
      {ENOTSUP, "ENOTSUP"},       {ECONNRESET, "ECONNRESET"}, {ENETDOWN, "ENETDOWN"},
      {ENETUNREACH, "ENETUNREACH"}, {ENOKEY, "ENOKEY"},       {EKEYEXPIRED, "EKEYEXPIRED"},
      {EMFILE, "EMFILE"},         {ENFILE, "ENFILE"},         {EFBIG, "EFBIG"},
  };
  for (const auto& [value, name] : kNames) {
    if (value == error) return std::string(name);
  }
  return "errno " + std::to_string(error);
}

}  // namespace system_info_counters

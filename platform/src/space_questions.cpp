#include "platform/space_questions.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long a batch may go without a new answer before its caller wakes
// another helper for the mounts not yet asked: far longer than a statvfs
// that answers from memory, short beside any deadline a user sets.
constexpr std::chrono::milliseconds kStall{10};

// Helpers kept waiting between batches; one more that finishes ends.
constexpr std::size_t kIdleHelpers = 2;

// A condition variable on the monotonic clock, made with the C library's
// own calls: libstdc++'s wait_until on steady_clock calls
// pthread_cond_clockwait, which glibc has only from 2.30 on.
class MonotonicCondition {
 public:
  MonotonicCondition() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&cond_, &attr);
    pthread_condattr_destroy(&attr);
  }
  ~MonotonicCondition() { pthread_cond_destroy(&cond_); }
  MonotonicCondition(const MonotonicCondition&) = delete;
  MonotonicCondition& operator=(const MonotonicCondition&) = delete;

  // Waits until notified or `until` (steady_clock is CLOCK_MONOTONIC on
  // Linux); may return early, as every condition variable may.
  void wait_until(std::unique_lock<std::mutex>& lock, Clock::time_point until) {
    auto since_epoch = until.time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(seconds.count());
    ts.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count());
    pthread_cond_timedwait(&cond_, lock.mutex()->native_handle(), &ts);
  }
  void notify_all() { pthread_cond_broadcast(&cond_); }

 private:
  pthread_cond_t cond_;
};

struct Slot {
  SpaceAnswer answer;
  bool asking = false;  // a helper has taken it
  bool done = false;
  // Set when the caller left with the question still blocked: its entry in
  // the record of blocked questions, for the helper to remove on return.
  std::string blocked_key;
};

}  // namespace

// One call's mounts, shared by its caller and its helpers: a helper blocked
// in the kernel keeps it alive after the caller has gone.
struct SpaceQuestions::Batch {
  const Os* os = nullptr;
  std::string paths;  // the mount points, each ended by '\0'
  std::vector<std::size_t> starts;
  std::vector<Slot> slots;

  std::mutex mutex;
  MonotonicCondition all_answered;
  std::size_t next = 0;  // no slot before it is left for a helper to take
  std::size_t answered = 0;
  bool closed = false;  // the caller has gone: nothing more is asked
};

namespace {

using Batch = SpaceQuestions::Batch;

struct Helper {
  std::condition_variable woken;
  std::shared_ptr<Batch> batch;  // under Shared::mutex while idle
};

// Never destroyed: a helper still blocked in the kernel at exit must find
// it intact when it returns.
struct Shared {
  std::mutex mutex;
  std::vector<Helper*> idle;
  // Questions blocked past their caller's deadline, by mount point and
  // device: how many for each.
  std::map<std::string, std::size_t, std::less<>> blocked;
  std::size_t blocked_total = 0;
  // blocked_total, readable without the lock: a batch on a machine with
  // nothing blocked looks nothing up.
  std::atomic<std::size_t> any_blocked{0};
  bool spares_started = false;
};

Shared& shared() {
  static Shared* s = new Shared;
  return *s;
}

std::string key_of(std::string_view mount_point, std::string_view device) {
  std::string key;
  key.reserve(mount_point.size() + 1 + device.size());
  key.append(mount_point);
  key.push_back('\0');
  key.append(device);
  return key;
}

void release_blocked(const std::string& key) {
  Shared& s = shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.blocked.find(key);
  if (it == s.blocked.end()) return;
  if (--it->second == 0) s.blocked.erase(it);
  s.any_blocked.store(--s.blocked_total, std::memory_order_relaxed);
}

SpaceAnswer ask_one(const Os& os, const char* path) {
  SpaceAnswer a;
  // read_space returns as soon as statvfs fails, errno as it left it.
  if (std::optional<FileSystemSpace> space = read_space(os, path)) {
    a.kind = SpaceAnswer::Kind::figures;
    a.figures = *space;
  } else {
    a.kind = SpaceAnswer::Kind::failed;
    a.error = errno;
  }
  return a;
}

// Back among the idle helpers, if there is room; false if not.
bool make_idle(Helper* self) {
  Shared& s = shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.idle.size() >= kIdleHelpers) return false;
  s.idle.push_back(self);
  return true;
}

// Asks the batch's mounts in turn until none is left to take or its
// caller has gone. True if the helper is already back among the idle ones:
// the one that gives the last answer goes back before its caller wakes, so
// that the caller's next call finds it there and starts no thread.
bool work(Batch& b, Helper* self) {
  bool idle = false;
  std::unique_lock<std::mutex> lock(b.mutex);
  for (;;) {
    while (b.next < b.slots.size() && b.slots[b.next].done) ++b.next;
    if (b.closed || b.next == b.slots.size()) return idle;
    std::size_t i = b.next++;
    b.slots[i].asking = true;
    const char* path = b.paths.data() + b.starts[i];
    lock.unlock();
    SpaceAnswer answer = ask_one(*b.os, path);
    lock.lock();
    Slot& slot = b.slots[i];
    slot.answer = answer;
    slot.done = true;
    if (++b.answered == b.slots.size()) {
      idle = make_idle(self);
      b.all_answered.notify_all();
    }
    if (!slot.blocked_key.empty()) {
      std::string key = std::move(slot.blocked_key);
      lock.unlock();
      release_blocked(key);
      lock.lock();
    }
  }
}

void* helper_main(void* arg) {
  auto* self = static_cast<Helper*>(arg);
  Shared& s = shared();
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    std::shared_ptr<Batch> batch = std::move(self->batch);
    lock.unlock();
    // A spare starts with no batch and goes straight among the idle ones.
    bool idle = batch ? work(*batch, self) : false;
    batch.reset();
    lock.lock();
    if (!idle) {
      if (s.idle.size() >= kIdleHelpers) break;
      s.idle.push_back(self);
    }
    self->woken.wait(lock, [&] { return self->batch != nullptr; });
  }
  lock.unlock();
  delete self;
  return nullptr;
}

// A new helper, given `batch` (or none, a spare): a detached thread with a
// small stack (statvfs needs little, and the thread may stay blocked for as
// long as the file system does not answer). False if it could not start.
bool start_helper(const std::shared_ptr<Batch>& batch) {
  auto* h = new Helper;
  h->batch = batch;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    delete h;
    return false;
  }
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, std::size_t{256} << 10);
  pthread_t thread;
  int started = pthread_create(&thread, &attr, helper_main, h);
  pthread_attr_destroy(&attr);
  if (started != 0) {
    delete h;
    return false;
  }
  return true;
}

// Hands `batch` to an idle helper, or to a new one. The first new one comes
// with spares up to the idle ones kept, so that a batch that stalls a while
// (a slow disk, a busy machine) wakes a spare rather than starting a thread:
// once warm, only a mount that keeps a helper blocked makes a new thread.
// False if none could start.
bool wake_helper(const std::shared_ptr<Batch>& batch) {
  Shared& s = shared();
  bool spares = false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.idle.empty()) {
      Helper* h = s.idle.back();
      s.idle.pop_back();
      h->batch = batch;
      h->woken.notify_one();
      return true;
    }
    spares = !s.spares_started;
    s.spares_started = true;
  }
  if (!start_helper(batch)) return false;
  if (spares) {
    for (std::size_t i = 1; i < kIdleHelpers; ++i) start_helper(nullptr);
  }
  return true;
}

}  // namespace

SpaceQuestions::SpaceQuestions(const Os& os, std::span<const SpaceQuestion> questions,
                               std::chrono::milliseconds timeout)
    : questions_(questions), deadline_(Clock::now() + timeout) {
  const std::size_t n = questions.size();
  if (n == 0) return;
  batch_ = std::make_shared<Batch>();
  Batch& b = *batch_;
  b.os = &os;
  b.slots.resize(n);
  b.starts.reserve(n);
  std::size_t length = 0;
  for (const SpaceQuestion& q : questions) length += q.mount_point.size() + 1;
  b.paths.reserve(length);
  for (const SpaceQuestion& q : questions) {
    b.starts.push_back(b.paths.size());
    b.paths.append(q.mount_point);
    b.paths.push_back('\0');
  }
  Shared& s = shared();
  // A mount whose earlier question is still blocked is answered "timeout"
  // now and not asked again.
  if (s.any_blocked.load(std::memory_order_relaxed) != 0) {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (std::size_t i = 0; i < n; ++i) {
      if (s.blocked.find(key_of(questions[i].mount_point, questions[i].device)) != s.blocked.end()) {
        b.slots[i].done = true;
        ++b.answered;
      }
    }
  }

  if (b.answered == n) return;
  if (!wake_helper(batch_)) {
    std::lock_guard<std::mutex> lock(b.mutex);
    for (Slot& slot : b.slots) {
      if (slot.done) continue;
      slot.answer.kind = SpaceAnswer::Kind::failed;
      slot.answer.error = EAGAIN;
      slot.done = true;
    }
    b.answered = n;
  }
}

SpaceQuestions::~SpaceQuestions() {
  if (batch_) answers({});
}

void SpaceQuestions::answers(std::span<SpaceAnswer> answers) {
  if (!batch_) return;
  std::shared_ptr<Batch> batch = std::move(batch_);
  Batch& b = *batch;
  const Clock::time_point deadline = deadline_;
  const std::span<const SpaceQuestion> questions = questions_;
  const std::size_t n = questions.size();
  Shared& s = shared();
  std::unique_lock<std::mutex> lock(b.mutex);
  std::size_t seen = b.answered;
  Clock::time_point check = std::min(deadline, Clock::now() + kStall);
  while (b.answered < n) {
    b.all_answered.wait_until(lock, check);
    if (b.answered == n) break;
    Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    if (now < check) continue;
    // No answer for a while: a helper is blocked. Another one takes the
    // mounts not yet asked (a helper that fails to start leaves them to
    // the deadline).
    if (b.answered == seen && b.next < n) {
      lock.unlock();
      wake_helper(batch);
      lock.lock();
    }
    seen = b.answered;
    check = std::min(deadline, Clock::now() + kStall);
  }

  b.closed = true;
  for (std::size_t i = 0; i < n; ++i) {
    Slot& slot = b.slots[i];
    if (i < answers.size()) answers[i] = slot.done ? slot.answer : SpaceAnswer{};
    if (slot.asking && !slot.done) {
      slot.blocked_key = key_of(questions[i].mount_point, questions[i].device);
      std::lock_guard<std::mutex> guard(s.mutex);
      ++s.blocked[slot.blocked_key];
      s.any_blocked.store(++s.blocked_total, std::memory_order_relaxed);
    }
  }
}

void ask_space(const Os& os, std::span<const SpaceQuestion> questions,
               std::chrono::milliseconds timeout, std::span<SpaceAnswer> answers) {
  SpaceQuestions(os, questions, timeout).answers(answers);
}

std::size_t unanswered_space_questions() {
  Shared& s = shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.blocked_total;
}

}  // namespace platform

#include "reader_threads.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace system_info_counters {
namespace {

// Four readers, one for each job of the groups table but the caller's (the
// control group, the storage, the network, the kernel's summed tables).
constexpr std::size_t kReaders = 4;

// The jobs of one call. Whoever claims a job (a reader or the caller) runs
// it; the caller waits until every job has finished.
struct Batch {
  std::span<const std::function<void()>> jobs;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t done = 0;                    // guarded by mutex
  std::vector<std::exception_ptr> errors;  // one per job, each written by its runner

  explicit Batch(std::span<const std::function<void()>> j) : jobs(j), errors(j.size()) {}

  // Claims the next job: its index, or jobs.size() when all are claimed.
  std::size_t claim() {
    std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
    return i < jobs.size() ? i : jobs.size();
  }

  void run(std::size_t i) {
    try {
      jobs[i]();
    } catch (...) {
      errors[i] = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (++done == jobs.size()) finished.notify_one();
  }
};

// The readers and the batches waiting for them. Never destroyed: a reader
// may be waiting on it while the process exits.
class Readers {
 public:
  // The readers of this process; a child made by fork has none of its
  // parent's threads, so it starts its own.
  static Readers& get() {
    static std::atomic<Readers*> current{nullptr};
    static std::mutex starting;
    Readers* r = current.load(std::memory_order_acquire);
    if (r == nullptr || r->pid_ != ::getpid()) {
      std::lock_guard<std::mutex> lock(starting);
      r = current.load(std::memory_order_relaxed);
      if (r == nullptr || r->pid_ != ::getpid()) {
        r = new Readers();
        current.store(r, std::memory_order_release);
      }
    }
    return *r;
  }

  // Offers `batch` to the readers; false when there are none.
  bool offer(const std::shared_ptr<Batch>& batch) {
    if (started_ == 0) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(batch);
    }
    for (std::size_t i = 0; i < batch->jobs.size() && i < started_; ++i) work_.notify_one();
    return true;
  }

 private:
  Readers() : pid_(::getpid()) {
    for (std::size_t i = 0; i < kReaders; ++i) {
      try {
        std::thread(&Readers::serve, this).detach();
        ++started_;
      } catch (const std::system_error&) {
        break;  // no more threads: the callers read the rest themselves
      }
    }
  }

  void serve() {
    for (;;) {
      std::shared_ptr<Batch> batch;
      std::size_t job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return !queue_.empty(); });
        batch = queue_.front();
        job = batch->claim();
        // A batch whose jobs are all claimed leaves the queue.
        if (job + 1 >= batch->jobs.size()) queue_.pop_front();
      }
      if (job < batch->jobs.size()) batch->run(job);
    }
  }

  const pid_t pid_;
  std::size_t started_ = 0;
  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::shared_ptr<Batch>> queue_;
};

}  // namespace

void run_concurrently(std::span<const std::function<void()>> jobs, const std::function<void()>& own) {
  if (jobs.empty()) {
    own();
    return;
  }
  auto batch = std::make_shared<Batch>(jobs);
  Readers::get().offer(batch);
  std::exception_ptr own_error;
  try {
    own();
  } catch (...) {
    own_error = std::current_exception();
  }
  for (std::size_t i; (i = batch->claim()) < jobs.size();) batch->run(i);
  // The failures are taken out of the batch: a reader may drop the last
  // reference to it after this returns, and must then free nothing the
  // caller is still using.
  std::vector<std::exception_ptr> errors;
  {
    std::unique_lock<std::mutex> lock(batch->mutex);
    batch->finished.wait(lock, [&] { return batch->done == jobs.size(); });
    errors.swap(batch->errors);
  }
  if (own_error) std::rethrow_exception(own_error);
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace system_info_counters

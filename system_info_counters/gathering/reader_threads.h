// A few reader threads, started on first use and kept for the life of the
// process, on which one call gathers independent groups while the calling
// thread reads the rest. Starting a thread per call costs more than most
// groups take to read, so the threads wait for work between calls; they hold
// nothing between calls but their stacks.
#pragma once

#include <functional>
#include <span>

namespace system_info_counters {

// Runs every job of `jobs` and `own` once, and returns when all have
// returned. `own` runs on the calling thread; each job of `jobs` runs on a
// reader thread, or on the calling thread when it is done with `own` before
// a reader has taken that job (so a call never waits for a busy reader, and
// without reader threads everything runs here in turn). An exception a job
// throws is thrown here, after every job has returned.
void run_concurrently(std::span<const std::function<void()>> jobs, const std::function<void()>& own);

}  // namespace system_info_counters

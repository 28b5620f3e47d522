// A fake seam for measurements taken over time: a monotonic clock that only
// the fake sleep moves, so no test waits for real.
#pragma once

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fake_os.h"

namespace test {

class TimedOs : public FakeOs {
 public:
  explicit TimedOs(std::string root = empty_root()) : FakeOs(std::move(root)) {
    clock_gettime_fn = [this](clockid_t clock, struct timespec* ts) {
      if (clock != CLOCK_MONOTONIC) return -1;
      *ts = now;
      return 0;
    };
    nanosleep_fn = [this](const struct timespec* request, struct timespec*) {
      advance(*request);
      return 0;
    };
  }

  struct timespec now = {1000, 0};  // the monotonic clock

  void advance(struct timespec by) {
    now.tv_sec += by.tv_sec;
    now.tv_nsec += by.tv_nsec;
    if (now.tv_nsec >= 1'000'000'000) {
      now.tv_nsec -= 1'000'000'000;
      ++now.tv_sec;
    }
  }

  // An affinity mask of the first `count` processors; -1 fails the call.
  void set_affinity(int count) {
    sched_getaffinity_fn = [count](std::size_t, cpu_set_t* mask) {
      if (count < 0) return -1;
      CPU_ZERO(mask);
      for (int i = 0; i < count; ++i) CPU_SET(i, mask);
      return 0;
    };
  }
};

}  // namespace test

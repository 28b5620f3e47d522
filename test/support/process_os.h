// A fake seam for fixture trees of processes: 100 clock ticks a second,
// 4 KiB pages, and a wall clock the test sets.
#pragma once

#include <time.h>
#include <unistd.h>

#include <string>

#include "fake_os.h"

namespace test {

class ProcessOs : public FakeOs {
 public:
  explicit ProcessOs(std::string root = empty_root()) : FakeOs(std::move(root)) {
    sysconf_fn = [this](int name) -> long {
      if (name == _SC_CLK_TCK) return 100;
      if (name == _SC_PAGESIZE) return page_size;
      return -1;
    };
    clock_gettime_fn = [this](clockid_t clock, struct timespec* ts) {
      if (clock != CLOCK_REALTIME) return -1;
      *ts = {wall_seconds, 0};
      return 0;
    };
  }

  long page_size = 4096;
  time_t wall_seconds = 1'700'010'000;  // the wall clock
};

}  // namespace test

// A fake seam for fixture trees of processes: 100 clock ticks a second,
// 4 KiB pages, a wall clock the test sets in UTC, and a kernel clock whose
// adjustment is quiet (synchronised, no offset).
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
    localtime_r_fn = [](const time_t* t, struct tm* out) {
      gmtime_r(t, out);
      out->tm_gmtoff = 0;
      out->tm_zone = "UTC";
      return out;
    };
    adjtimex_fn = [](struct timex* t) {
      *t = {};
      t->status = STA_PLL;
      t->tick = 10000;
      t->maxerror = 16000;
      return TIME_OK;
    };
  }

  long page_size = 4096;
  time_t wall_seconds = 1'700'010'000;  // the wall clock
};

}  // namespace test

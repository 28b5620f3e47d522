// The driver of the fault-injection tests: a reading made on a seam that
// answers everything logs every file read, directory listing and system
// call it makes; then each of those, in turn, fails on a fresh seam, and the
// reading must give the clean record with that event's fallback applied.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_os.h"

namespace test {

// The fallback of a failed event, applied to the clean record; false when
// the event is none the reading is known to make.
template <class Record>
using Fallback = std::function<bool(const std::string& event, int nth, Record& expected)>;

// Runs `read` on a clean seam, then once per event of that run with the
// event failing, comparing records as `text` writes them; returns the
// number of failure points.
template <class Record>
int fail_each(const std::function<std::unique_ptr<FakeOs>()>& seam,
              const std::function<Record(const platform::Os&)>& read,
              const Fallback<Record>& fallback,
              const std::function<std::string(const Record&)>& text) {
  std::unique_ptr<FakeOs> clean_os = seam();
  const Record clean = read(*clean_os);
  const std::vector<std::string> events = clean_os->events;
  EXPECT_FALSE(events.empty());
  std::map<std::string, int> seen;
  int points = 0;
  for (const std::string& event : events) {
    int nth = ++seen[event];
    if (event == "call freeifaddrs" || event == "call getpid") continue;  // cannot fail
    SCOPED_TRACE(event + " #" + std::to_string(nth));
    Record expected = clean;
    if (!fallback(event, nth, expected)) {
      ADD_FAILURE() << "no fallback named for this event";
      continue;
    }
    std::unique_ptr<FakeOs> os = seam();
    os->fail = event;
    os->fail_nth = nth;
    EXPECT_EQ(text(read(*os)), text(expected));
    ++points;
  }
  return points;
}

}  // namespace test

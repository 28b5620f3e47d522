/*
 * Builds process records from fixture proc trees through ProcessInfo::new_ and compares their
 * names, times, memory figures and nested sub lists with literal values. Tests lay files over a
 * tree through os.files where a case needs other contents. Sub lists go through sorted or sub_pids
 * before any comparison that depends on order. One test instead compares new_ with from_process
 * run on a complete ProcessTable, so the two ways of building a tree must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "process_os.h"
#include "system_info_core/process.h"

namespace {

using platform::ProcessTable;
using system_info_core::process::ProcessInfo;

constexpr std::uint64_t kBoot = 1'700'000'000;  // btime of the fixture trees

// The sub list in pid order, at every depth: the table's order is not
// defined.
ProcessInfo sorted(ProcessInfo info) {
  // The list is moved out and back entry by entry, deepest level first. An absent list stays
  // absent, so comparing two sorted records still tells absent from empty.
  if (info.subList) {
    for (ProcessInfo& sub : *info.subList) sub = sorted(std::move(sub));
    std::sort(info.subList->begin(), info.subList->end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  }
  return info;
}

// Covers the direct level only, and gives {} for an absent list as well as an empty one.
// RecordsOfTheTree therefore checks has_value on its own.
std::vector<std::uint32_t> sub_pids(const ProcessInfo& info) {
  std::vector<std::uint32_t> pids;
  if (info.subList) {
    for (const ProcessInfo& sub : *info.subList) pids.push_back(sub.pid);
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

class ProcessFacet : public testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so files that one test adds to os.files do
  // not reach the next.
  test::ProcessOs os{test::fixture("processes-and-threads")};
};

TEST_F(ProcessFacet, AProcessWithFourThreadsListsTheThreeThatAreNotItsMain) {
  ProcessInfo p = ProcessInfo::new_(os, 200);
  EXPECT_EQ(p.pid, 200u);
  EXPECT_EQ(p.name, "web server");
  EXPECT_EQ(p.startTime, kBoot + 2500);
  // The expected clock stands 10,000 s after boot and the start 2,500 s after it, which leaves
  // 7,500 s.
  EXPECT_EQ(p.runTime, 1'700'010'000 - (kBoot + 2500));
  EXPECT_FALSE(p.cpuUsage);
  // 104,857,600 resident bytes of 16 GiB.
  EXPECT_EQ(p.memoryUsage, 0.61f);
  // 100 MiB of 16 GiB is 0.6103515625 percent, rounded to 0.61. The nearest float widens to this
  // double, so the digits seen after a conversion are pinned too.
  EXPECT_EQ(static_cast<double>(*p.memoryUsage), 0.6100000143051147);
  EXPECT_EQ(p.usedMemory, 100.0);

  // Must stop the test on a mismatch, since the loop below indexes three entries. Once sorted,
  // entry i is pid 201 + i, which the names and start times rely on.
  ASSERT_EQ(sub_pids(p), (std::vector<std::uint32_t>{201, 202, 203}));
  p = sorted(std::move(p));
  const char* names[] = {"worker 1", "worker 2", "io (poll)"};
  for (std::size_t i = 0; i < 3; ++i) {
    const ProcessInfo& thread = (*p.subList)[i];
    SCOPED_TRACE(thread.pid);
    EXPECT_EQ(thread.name, names[i]);
    EXPECT_EQ(thread.startTime, kBoot + 2501 + i);
    EXPECT_FALSE(thread.subList);
    EXPECT_EQ(thread.usedMemory, 100.0);  // the process's resident set
    EXPECT_EQ(thread.memoryUsage, 0.61f);
  }
}

TEST_F(ProcessFacet, RecordsOfTheTree) {
  struct Case {
    std::uint32_t pid;
    const char* name;
    std::uint64_t start;
    std::vector<std::uint32_t> subs;
  };
  const Case cases[] = {
      {1, "init", kBoot, {100, 200, 400, 700}},
      {100, "bash", kBoot + 1500, {300}},
      {300, "a) (b", kBoot + 3500, {}},
      {400, "lonely", kBoot + 4500, {}},
      {500, "odd", kBoot, {}},      // fields that are no numbers: started at boot
      {700, "fading", kBoot + 7500, {}},  // its second thread ended
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pid);
    ProcessInfo p = ProcessInfo::new_(os, c.pid);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.startTime, c.start);
    EXPECT_EQ(sub_pids(p), c.subs);
    EXPECT_EQ(p.subList.has_value(), !c.subs.empty());  // absent, never empty
  }
  // The whole depth: 1 → 100 → 300, and 1 → 200 → its threads.
  ProcessInfo init = sorted(ProcessInfo::new_(os, 1));
  // Sorted, the subs of 1 are 100, 200, 400 and 700, so index 0 is 100 and index 1 is 200.
  EXPECT_EQ(sub_pids((*init.subList)[0]), (std::vector<std::uint32_t>{300}));
  EXPECT_EQ(sub_pids((*init.subList)[1]), (std::vector<std::uint32_t>{201, 202, 203}));
}

TEST_F(ProcessFacet, AThreadAskedForDirectlyIsItsOwnRecord) {
  // A Tgid that differs from the Pid marks 203 as a thread of 200.
  os.files["proc/203/status"] = "Name:\tio (poll)\nTgid:\t200\nPid:\t203\n";
  ProcessInfo t = ProcessInfo::new_(os, 203);
  EXPECT_EQ(t.pid, 203u);
  EXPECT_EQ(t.name, "io (poll)");
  EXPECT_EQ(t.startTime, kBoot + 2503);
  EXPECT_FALSE(t.subList);
  EXPECT_EQ(t.usedMemory, 100.0);
}

TEST_F(ProcessFacet, NoSuchProcessGivesThePlaceholder) {
  for (std::uint32_t pid : {999'999'999u, 0u, 600u}) {  // 600 ended during the reading
    SCOPED_TRACE(pid);
    ProcessInfo p = ProcessInfo::new_(os, pid);
    // This comparison alone would still pass if placeholder itself changed, so its fields are
    // pinned one by one below.
    EXPECT_EQ(p, ProcessInfo::placeholder(pid));
    EXPECT_EQ(p.pid, pid);
    EXPECT_EQ(p.name, "Unknown");
    EXPECT_EQ(p.startTime, 0u);
    EXPECT_EQ(p.runTime, 0u);
    EXPECT_EQ(p.usedMemory, 0.0);
    // An optional is true when it holds a value, even 0, so one figure present is enough to fail
    // this.
    EXPECT_FALSE(p.cpuUsage || p.memoryUsage || p.subList);
  }
}

TEST_F(ProcessFacet, TheTreeUnderAnyPidIsTheOneOfATableWithEveryThread) {
  // Reading only the threads of the asked tree must change nothing.
  os.files["proc/201/status"] = "Tgid:\t200\n";
  for (std::uint32_t pid : {1u, 100u, 200u, 201u, 300u, 500u, 700u, 999u}) {
    SCOPED_TRACE(pid);
    ProcessTable all = ProcessTable::read_all(os);
    // Has to equal the memory total of the fixture, or memoryUsage would differ between the two
    // sides. The shift is done in 64 bits because 16 << 30 does not fit an int.
    std::uint64_t total = std::uint64_t{16} << 30;
    const platform::ProcessEntry* entry = all.find(pid);
    ProcessInfo expected = entry ? ProcessInfo::from_process(os, *entry, all, total)
                                 : ProcessInfo::placeholder(pid);
    EXPECT_EQ(sorted(ProcessInfo::new_(os, pid)), sorted(expected));
  }
}

// From 10 the walk goes to 11 and on to 12; 10 is also a child of 11 but is already in the tree.
// Without that rule the recursion would not end.
TEST(ProcessInfo, ParentLinksThatLoopVisitEachEntryOnce) {
  // 10 and 11 name each other as parent, 13 names itself.
  test::ProcessOs os(test::fixture("parent-link-cycle"));
  ProcessInfo p = sorted(ProcessInfo::new_(os, 10));
  EXPECT_EQ(sub_pids(p), (std::vector<std::uint32_t>{11}));
  EXPECT_EQ(sub_pids((*p.subList)[0]), (std::vector<std::uint32_t>{12}));
  EXPECT_FALSE((*(*p.subList)[0].subList)[0].subList);

  ProcessInfo self = ProcessInfo::new_(os, 13);
  EXPECT_EQ(self.name, "p13");
  EXPECT_FALSE(self.subList);
}

TEST(ProcessInfo, MemoryFiguresAndRunTime) {
  struct Case {
    const char* what;
    std::uint64_t rss_bytes;
    std::string meminfo;
    time_t now;
    std::optional<float> memory_usage;
    double used_memory;
    std::uint64_t run_time;
  };
  const Case cases[] = {
      {"100 MiB of 16 GiB", 104'857'600, "MemTotal: 16777216 kB\n", 1'700'000'100, 0.61f, 100.0,
       99},
      {"not a whole MiB", 123'456'789, "MemTotal: 16777216 kB\n", 1'700'000'100, 0.72f,
       117.73756885528564, 99},
      {"all of memory", 1 << 20, "MemTotal: 1024 kB\n", 1'700'000'001, 100.0f, 1.0, 0},
      {"a start in the future", 1 << 20, "MemTotal: 2048 kB\n", 1'000, 50.0f, 1.0, 0},
      {"no total memory", 1 << 20, "", 1'700'000'100, std::nullopt, 1.0, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // proc/9 is a directory; its files come from the overlay.
    test::ProcessOs os(test::fixture("one-process"));
    // With one byte a page, 123,456,789 pages are 117.73756885528564 MiB, or 0.7186 percent of 16
    // GiB, rounded to 0.72.
    os.page_size = 1;  // so that the rss field is the byte count
    os.files["proc/stat"] = "btime 1700000000\n";
    os.files["proc/meminfo"] = c.meminfo;
    // Started 1 s after boot.
    os.files["proc/9/stat"] = "9 (p) S 1 9 9 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 100 0 " +
                              std::to_string(c.rss_bytes) + "\n";
    os.wall_seconds = c.now;
    ProcessInfo p = ProcessInfo::new_(os, 9);
    EXPECT_EQ(p.memoryUsage, c.memory_usage);
    EXPECT_EQ(p.usedMemory, c.used_memory);
    // The start field of 100 ticks comes to 1 s. A clock of 1,700,000,100 then gives a run time of
    // 99 s, and one before the start gives 0 instead of wrapping around.
    EXPECT_EQ(p.startTime, kBoot + 1);
    EXPECT_EQ(p.runTime, c.run_time);
  }
}

}  // namespace

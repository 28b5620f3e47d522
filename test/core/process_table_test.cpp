/*
 * Checks the parsers for a process's stat, io and status texts, and the table built from them. The
 * parsers are tested first on literal texts; the table tests then run over a fixture tree, where
 * processes come from proc/ and threads from a process's task directory. In the table a thread is
 * an entry of its own whose parent is its process. read_all takes in the threads of the processes
 * it finds, while read_tree limits thread reading to what the requested pid needs. Entries or
 * files that vanish or cannot be read are left out or give absent values instead of stopping the
 * read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"
#include "process_os.h"
#include "platform/pid_io.h"
#include "platform/pid_stat.h"
#include "platform/pid_status.h"
#include "platform/process_table.h"

namespace {

using platform::ProcessEntry;
using platform::ProcessTable;

// A stat line whose fields 3 to 52 follow `name`; fields 4, 20, 22 and 24
// as given.
std::string stat_line(const std::string& name, const std::string& ppid, const std::string& threads,
                      const std::string& start, const std::string& rss) {
  // The parser counts fields by position, so the literals hold the variable ones in place: 15
  // values between ppid and threads cover fields 5 to 19, and one value each stands for fields 21
  // and 23. Adding or removing a literal would make the tests read the wrong field.
  return "42 (" + name + ") S " + ppid + " 42 42 0 -1 4194560 11 0 0 0 7 3 0 0 20 0 " + threads +
         " 0 " + start + " 94556160 " + rss + " 18446744073709551615 1 1 0 0 0 0\n";
}

TEST(ParsePidStat, NameAndFields) {
  struct Case {
    const char* what;
    std::string text;
    std::string name;
    // Parent and thread count can be absent, while start and resident pages fall back to 0. The
    // cases with bad or missing fields depend on this difference.
    std::optional<std::uint32_t> parent;
    std::optional<std::uint64_t> threads;
    std::uint64_t start, rss;
  };
  // The name runs from the first opening parenthesis to the last closing one, since a process may
  // put parentheses, blanks or line feeds in its own name. In "42 (a) (b) S 9 () S 7" the last
  // closing one follows "9 (", so the fields start at the second S and the parent is 7, not 9.
  // 4294967296 is one more than 32 bits hold and gives no parent instead of wrapping to 0.
  const Case cases[] = {
      {"plain", stat_line("bash", "1", "1", "12345", "987"), "bash", 1, 1, 12345, 987},
      {"blanks in the name", stat_line("web server", "7", "4", "5", "6"), "web server", 7, 4, 5, 6},
      {"parentheses in the name", stat_line("a) (b) S 9 (", "7", "4", "5", "6"), "a) (b) S 9 (", 7, 4,
       5, 6},
      {"a line feed in the name", stat_line("two\nlines", "7", "4", "5", "6"), "two\nlines", 7, 4, 5,
       6},
      {"empty name", stat_line("", "7", "4", "5", "6"), "", 7, 4, 5, 6},
      {"parent 0 is none", stat_line("init", "0", "1", "5", "6"), "init", std::nullopt, 1, 5, 6},
      {"fields that are not numbers", stat_line("odd", "x", "many", "soon", "-3"), "odd",
       std::nullopt, std::nullopt, 0, 0},
      {"one leading plus is a number", stat_line("plus", "+7", "+2", "+5", "+6"), "plus", 7, 2, 5, 6},
      {"parent beyond 32 bits", stat_line("big", "4294967296", "1", "5", "6"), "big", std::nullopt,
       1, 5, 6},
      {"a line cut short", "42 (short) S 7 42 42", "short", 7, std::nullopt, 0, 0},
      {"nothing after the name", "42 (bare)", "bare", std::nullopt, std::nullopt, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<platform::PidStat> stat = platform::parse_pid_stat(c.text);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->name, c.name);
    EXPECT_EQ(stat->parent, c.parent);
    EXPECT_EQ(stat->threads, c.threads);
    EXPECT_EQ(stat->start_ticks, c.start);
    EXPECT_EQ(stat->resident_pages, c.rss);
  }
  // The only texts refused outright are those without a proper pair of parentheses. In the last
  // one both are there, but the closing one comes first.
  for (const char* not_stat : {"", "42 bash S 1", "42 (bash S 1", "42 )bash( S 1"}) {
    EXPECT_FALSE(platform::parse_pid_stat(not_stat)) << not_stat;
  }
}

TEST(ParsePidIo, Counters) {
  struct Case {
    const char* what;
    const char* text;
    std::optional<std::uint64_t> read, write;
  };
  // Keys are matched whole. Since a later line wins, taking cancelled_write_bytes for write_bytes
  // would turn 8192 into 0 in the first case. The value must follow a colon and a blank and fill
  // the rest of the line, so "7 " with its trailing blank is no number. A bad value affects its
  // own counter, not the other one.
  const Case cases[] = {
      {"kernel layout",
       "rchar: 6976\nwchar: 5\nsyscr: 10\nsyscw: 1\nread_bytes: 4096\nwrite_bytes: 8192\n"
       "cancelled_write_bytes: 0\n",
       4096, 8192},
      {"one leading plus", "read_bytes: +7\nwrite_bytes: 8", 7, 8},
      {"not a number", "read_bytes: 7 \nwrite_bytes: x\n", std::nullopt, std::nullopt},
      {"no blank after the colon", "read_bytes:7\nwrite_bytes: 8\n", std::nullopt, 8},
      {"value beyond 64 bits", "read_bytes: 18446744073709551616\nwrite_bytes: 1\n", std::nullopt,
       1},
      {"rchar is not read_bytes", "rchar: 5\nwchar: 6\n", std::nullopt, std::nullopt},
      {"a later line wins", "read_bytes: 1\nread_bytes: 2\n", 2, std::nullopt},
      {"empty", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::IoCounters io = platform::parse_pid_io(c.text);
    EXPECT_EQ(io.read_bytes, c.read);
    EXPECT_EQ(io.write_bytes, c.write);
  }
}

TEST(ParseTgid, StatusLine) {
  // Tgid and Pid differ here, as they do for a thread, so picking up the wrong line would give
  // 4243.
  EXPECT_EQ(platform::parse_tgid("Name:\tnode\nUmask:\t0022\nState:\tS\nTgid:\t4242\nPid:\t4243\n"),
            4242u);
  EXPECT_EQ(platform::parse_tgid("Tgid: x\n"), std::nullopt);
  EXPECT_EQ(platform::parse_tgid("Tgid:\t4294967296\n"), std::nullopt);
  EXPECT_EQ(platform::parse_tgid("Pid:\t1\n"), std::nullopt);
}

TEST(ParseStatusKb, OnlyAFigureInKbOfItsOwnLine) {
  // A kernel thread has no VmData line; a line without its unit is no figure.
  for (const char* text : {"Name:\tkthreadd\nThreads:\t1\n", "VmData:\t12\n", "VmData:\tx kB\n", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(platform::parse_status_kb(text, "VmData"), std::nullopt);
  }
  // The largest 64-bit value still fits, and is returned in kB without being scaled to bytes,
  // which would overflow.
  EXPECT_EQ(platform::parse_status_kb("VmData:\t18446744073709551615 kB\n", "VmData"), UINT64_MAX);
}

// Sorted so that the tests do not depend on the order in which the table holds its entries.
std::vector<std::uint32_t> pids_of(const ProcessTable& table) {
  std::vector<std::uint32_t> pids;
  for (const ProcessEntry& e : table.entries()) pids.push_back(e.pid);
  std::sort(pids.begin(), pids.end());
  return pids;
}

// children() gives positions in entries(), not pids, so they are translated here. The result of
// find is dereferenced unchecked: the pid has to be in the table.
std::vector<std::uint32_t> children_of(const ProcessTable& table, std::uint32_t pid) {
  std::vector<std::uint32_t> pids;
  for (std::uint32_t i : table.children(*table.find(pid))) pids.push_back(table.entries()[i].pid);
  std::sort(pids.begin(), pids.end());
  return pids;
}

TEST(ProcessTable, EntriesOfAFixtureTree) {
  test::ProcessOs os(test::fixture("processes-and-threads"));
  ProcessTable table = ProcessTable::read_all(os);
  // 600 ended before its stat was read, and so did 700's thread 701; "self"
  // and the files are no processes.
  EXPECT_EQ(pids_of(table),
            (std::vector<std::uint32_t>{1, 100, 200, 201, 202, 203, 300, 400, 500, 700}));

  const ProcessEntry* server = table.find(200);
  ASSERT_TRUE(server);
  EXPECT_EQ(server->name, "web server");
  EXPECT_EQ(server->parent, 1u);
  EXPECT_EQ(server->start_time, 1'700'000'000u + 2500);  // btime + 250000 ticks / 100
  // The stat file counts resident memory in pages while the entry holds bytes: 25600 pages of 4096
  // bytes are 104857600.
  EXPECT_EQ(server->resident, 25600u * 4096);

  const ProcessEntry* thread = table.find(203);
  ASSERT_TRUE(thread);
  EXPECT_EQ(thread->name, "io (poll)");
  EXPECT_EQ(thread->parent, 200u);  // its process, not the parent in its stat
  EXPECT_EQ(thread->start_time, 1'700'000'000u + 2503);

  const ProcessEntry* odd = table.find(500);
  ASSERT_TRUE(odd);
  // With no parent the entry stays in the table but hangs under no other: 500 is missing from the
  // children of 1 below.
  EXPECT_EQ(odd->parent, std::nullopt);
  EXPECT_EQ(odd->start_time, 1'700'000'000u);  // a start that is no number is the boot
  EXPECT_EQ(odd->resident, 0u);

  // Direct children only: 300 belongs to 100 and is not repeated here. The children of 200 are its
  // threads.
  EXPECT_EQ(children_of(table, 1), (std::vector<std::uint32_t>{100, 200, 400, 700}));
  EXPECT_EQ(children_of(table, 200), (std::vector<std::uint32_t>{201, 202, 203}));
  EXPECT_EQ(children_of(table, 100), (std::vector<std::uint32_t>{300}));
  EXPECT_TRUE(children_of(table, 700).empty());
}

TEST(ProcessTable, ATreeReadsTheThreadsOfItsOwnProcessesOnly) {
  test::ProcessOs os(test::fixture("processes-and-threads"));
  ProcessTable table = ProcessTable::read_tree(os, 100);
  // The processes are all listed, including those outside the tree of 100, so that parents can be
  // followed. What is missing compared with read_all is the threads 201 to 203 of process 200.
  EXPECT_EQ(pids_of(table), (std::vector<std::uint32_t>{1, 100, 200, 300, 400, 500, 700}));
  // Counts the reads themselves, because a thread read and then thrown away would leave the same
  // table.
  EXPECT_EQ(os.reads_of("proc/200/task/201/stat"), 0);
  EXPECT_EQ(children_of(table, 100), (std::vector<std::uint32_t>{300}));
}

TEST(ProcessTable, AThreadAskedForIsFoundThroughItsOwnEntry) {
  test::ProcessOs os(test::fixture("processes-and-threads"));
  // proc/ lists no thread, but proc/<tid> answers for one.
  os.files["proc/202/status"] = "Name:\tworker 2\nTgid:\t200\nPid:\t202\n";
  // 202 is not among the listed processes, so its status is consulted: Tgid names 200, which is
  // listed, and the thread is added below that process.
  ProcessTable table = ProcessTable::read_tree(os, 202);
  const ProcessEntry* thread = table.find(202);
  ASSERT_TRUE(thread);
  EXPECT_EQ(thread->name, "worker 2");
  EXPECT_EQ(thread->parent, 200u);
  EXPECT_EQ(table.find(201), nullptr);  // the other threads are not read

  // A status naming a process proc/ did not list, or the thread itself,
  // gives nothing.
  for (const char* status : {"Tgid:\t999\n", "Tgid:\t202\n"}) {
    os.files["proc/202/status"] = status;
    // Accepting either status would leave the thread with a parent that is not in the table, or
    // make it its own parent, and a walk up the parents would then not end.
    EXPECT_EQ(ProcessTable::read_tree(os, 202).find(202), nullptr) << status;
  }
}

TEST(ProcessTable, AnUnreadableProcDirectoryIsAnEmptyTable) {
  test::FakeOs os;  // the empty tree has no proc/
  EXPECT_TRUE(ProcessTable::read_all(os).entries().empty());
  EXPECT_EQ(ProcessTable::read_tree(os, 1).find(1), nullptr);
}

TEST(ReadProcessIo, ProcessesOnlySortedByPid) {
  test::FakeOs os(test::fixture("thread-moved-bytes"));
  // The caller opens proc/ and passes the handle, which read_process_io uses to list the
  // processes.
  platform::Dir proc = os.open_dir("proc");
  std::vector<platform::ProcessIo> io;
  platform::read_process_io(os, proc, io);
  ASSERT_EQ(io.size(), 2u);
  EXPECT_EQ(io[0].pid, 50u);
  EXPECT_EQ(io[0].counters.read_bytes, 1000u);
  EXPECT_EQ(io[0].counters.write_bytes, 2000u);
  EXPECT_EQ(io[1].pid, 60u);  // listed, its file unreadable
  // Tests presence, not value: a counter that was read as 0 would count as true here and fail the
  // check. An unreadable file must leave both absent.
  EXPECT_FALSE(io[1].counters.read_bytes || io[1].counters.write_bytes);
  // The kernel already includes a process's threads in its own io file, so adding the thread's
  // figures would count those bytes twice.
  EXPECT_EQ(os.reads_of("proc/50/task/51/io"), 0);
}

TEST(ProcessTable, LiveMachineHasThisProcessAndItsParent) {
  // Runs on the real /proc, where getpid and getppid give the expected answers independently of
  // the parser.
  ProcessTable table = ProcessTable::read_tree(platform::live_os(), static_cast<std::uint32_t>(getpid()));
  const ProcessEntry* self = table.find(static_cast<std::uint32_t>(getpid()));
  ASSERT_TRUE(self);
  EXPECT_EQ(self->parent, static_cast<std::uint32_t>(getppid()));
  EXPECT_GT(self->resident, 0u);
  EXPECT_NE(table.find(static_cast<std::uint32_t>(getppid())), nullptr);
}

}  // namespace

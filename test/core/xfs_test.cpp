// sys/fs/xfs/<device>/stats/stats: the lines of a stats file, the devices
// of a tree, and the xfs group's figures from them.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "counters.h"
#include "fake_os.h"
#include "platform/xfs.h"
#include "process_os.h"

namespace {

namespace sc = system_info_counters;
using Lines = std::vector<std::pair<std::string, std::vector<std::uint64_t>>>;

// Turns the parsed lines into plain pairs that compare with the expected tables in one step, order
// included.
Lines lines_of(const std::vector<platform::XfsStatsLine>& parsed) {
  Lines out;
  for (const auto& l : parsed) out.emplace_back(l.name, l.values);
  return out;
}

TEST(Xfs, ParseTable) {
  struct Case {
    const char* text;
    bool whole;
    Lines lines;
  };
  // A line is a name followed by one or more counts, and their number is not fixed. One bad count
  // drops the whole line: "b 1 18446744073709551616" is not kept as b with 1. A name with no count
  // is a bad line too.
  const Case cases[] = {
      {"extent_alloc 1 2 3 4\nrw 5 6\n", true, {{"extent_alloc", {1, 2, 3, 4}}, {"rw", {5, 6}}}},
      {"debug 0", true, {{"debug", {0}}}},  // no final line feed
      {"a 1\n\n  \nb\t2  3\n", true, {{"a", {1}}, {"b", {2, 3}}}},
      {"xpc 18446744073709551615 0 1\n", true, {{"xpc", {UINT64_MAX, 0, 1}}}},
      {"", true, {}},
      // Bad lines are left out and make the file malformed; the others stay.
      {"a 1\nb 1 18446744073709551616\nc 3\n", false, {{"a", {1}}, {"c", {3}}}},
      {"a 1 -2\nc 3\n", false, {{"c", {3}}}},
      {"abt\n", false, {}},
      {"rw 1 x\n", false, {}},
      {"rw 1.5 2\n", false, {}},
  };
  // Reused by all cases, so each one also checks that the parser clears what the case before it
  // left.
  std::vector<platform::XfsStatsLine> out;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::parse_xfs_stats(c.text, out), c.whole) << c.text;
    EXPECT_EQ(lines_of(out), c.lines) << c.text;
  }
}

TEST(Xfs, ReadsEachDeviceOfTheTreeButNotTheSums) {
  test::FakeOs os(test::fixture("server-filesystems"));
  std::vector<platform::XfsDevice> devices;
  ASSERT_TRUE(platform::read_xfs(os, devices).ok());
  // In sysfs the XFS directory also has a stats entry with the sums over all file systems. Taking
  // it for a device would count everything twice.
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "nvme0n1p2");
  EXPECT_EQ(devices[1].name, "sda1");
  EXPECT_EQ(devices[1].lines.size(), 26u);
  EXPECT_EQ(devices[1].lines[0].name, "extent_alloc");
  // At this level the counts are bare numbers in file order. read_counters later gives each its
  // name by line and place.
  EXPECT_EQ(devices[1].lines[0].values, (std::vector<std::uint64_t>{92447, 97589, 92448, 93751}));

  // A kernel without XFS: no devices, no failure.
  test::FakeOs none;
  // Unlike read_thermal, which reports a missing directory as unreadable, this reader takes it as
  // an ok source. The vector still holds two devices from the read above, so the next check also
  // shows it is cleared.
  EXPECT_TRUE(platform::read_xfs(none, devices).ok());
  EXPECT_TRUE(devices.empty());

  // A garbled file leaves its device out and the source malformed.
  test::FakeOs garbled(test::fixture("server-filesystems"));
  garbled.files["sys/fs/xfs/sda1/stats/stats"] = "extent_alloc x\n";
  // The source is malformed, but the device that could be read is still returned, so a caller has
  // to look at both.
  EXPECT_EQ(platform::read_xfs(garbled, devices).state, platform::Source::State::malformed);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "nvme0n1p2");
}

// Asks for this group alone, so that the failure lists below hold nothing from other groups.
sc::Groups xfs_only() {
  sc::Groups g;
  g.add(sc::Group::xfs);
  return g;
}

// Puts each failure into one string of group, code and path. Comparing the whole list catches an
// unexpected failure as well as a missing one.
std::vector<std::string> failures_of(const sc::Counters& c) {
  std::vector<std::string> out;
  for (const sc::Failure& f : c.failures) out.push_back(f.group + " " + f.code + " " + f.path);
  return out;
}

TEST(XfsGroup, EveryFigureUnderItsName) {
  test::ProcessOs os(test::fixture("server-filesystems"));
  sc::Counters c = sc::read_counters(os, xfs_only(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  // Stops the test on a wrong size, since front and back need an element to refer to.
  ASSERT_EQ(c.xfs->size(), 2u);
  const sc::XfsCounters& x = c.xfs->front();
  EXPECT_EQ(x.device, "nvme0n1p2");
  // The fixture's counts are distinct where the kernel's order matters: a
  // figure taken from the wrong place of its line shows.
  const std::vector<std::pair<std::string, double>> expected = {
      {"extentsAllocated", 12}, {"blocksAllocated", 24}, {"extentsFreed", 3}, {"blocksFreed", 6},
      {"allocationBtreeLookups", 1}, {"allocationBtreeCompares", 2}, {"allocationBtreeRecordsInserted", 3},
      {"allocationBtreeRecordsDeleted", 4}, {"blockMapReads", 100}, {"blockMapWrites", 50}, {"blockUnmaps", 5},
      {"extentListInsertions", 12}, {"extentListDeletions", 3}, {"extentListLookups", 900},
      {"extentListCompares", 4}, {"blockMapBtreeLookups", 5}, {"blockMapBtreeCompares", 6},
      {"blockMapBtreeRecordsInserted", 7}, {"blockMapBtreeRecordsDeleted", 8}, {"directoryLookups", 40},
      {"directoryCreates", 10}, {"directoryRemoves", 2}, {"directoryGetdents", 33}, {"inodeAttempts", 70},
      {"inodeFound", 60}, {"inodeRecycled", 1}, {"inodeMissed", 10}, {"inodeDuplicates", 0},
      {"inodeReclaims", 5}, {"inodeAttributeChanges", 3}, {"writeCalls", 4096}, {"readCalls", 2048},
      {"vnodesActive", 10}, {"vnodeAllocations", 20}, {"vnodeGets", 30}, {"vnodeHolds", 40},
      {"vnodeReleases", 50}, {"vnodeReclaims", 60}, {"vnodeRemoves", 70},
  };
  // The entries are an ordered list, so a right figure in the wrong position fails too.
  EXPECT_EQ(x.stats.entries, expected);
  EXPECT_EQ(c.xfs->back().device, "sda1");
}

TEST(XfsGroup, MissingLinesGarbledFilesAndNoXfs) {
  {
    // An older kernel's file: the lines it lacks, and the counts a short
    // line lacks, are absent figures.
    test::ProcessOs os(test::fixture("server-filesystems"));
    // The vnodes line has two counts where a full one has seven. The first two figures are kept,
    // and the other five are left out rather than set to zero.
    os.files["sys/fs/xfs/sda1/stats/stats"] = "extent_alloc 1 2 3 4\nvnodes 7 8\n";
    sc::Counters c = sc::read_counters(os, xfs_only(), {});
    EXPECT_EQ(failures_of(c), std::vector<std::string>{});
    const std::vector<std::pair<std::string, double>> expected = {
        {"extentsAllocated", 1}, {"blocksAllocated", 2}, {"extentsFreed", 3}, {"blocksFreed", 4},
        {"vnodesActive", 7}, {"vnodeAllocations", 8}};
    // Devices come in name order, so back is sda1, the one whose file was replaced.
    EXPECT_EQ(c.xfs->back().stats.entries, expected);
  }
  {
    test::ProcessOs os(test::fixture("server-filesystems"));
    os.files["sys/fs/xfs/sda1/stats/stats"] = "rw x\n";
    sc::Counters c = sc::read_counters(os, xfs_only(), {});
    // The failure names the XFS directory, not the file of the device that was garbled.
    EXPECT_EQ(failures_of(c), std::vector<std::string>{"xfs EPARSE /sys/fs/xfs"});
    ASSERT_EQ(c.xfs->size(), 1u);
    EXPECT_EQ(c.xfs->front().device, "nvme0n1p2");
    // All 39 figures of the intact device are there, as many as EveryFigureUnderItsName lists, so
    // the other device's bad file cost it nothing.
    EXPECT_EQ(c.xfs->front().stats.entries.size(), 39u);
  }
  {
    test::ProcessOs os(test::fixture("empty"));
    sc::Counters c = sc::read_counters(os, xfs_only(), {});
    EXPECT_EQ(failures_of(c), std::vector<std::string>{});
    // Without XFS the group is present but empty. The check has to come before the next line,
    // which dereferences it.
    ASSERT_TRUE(c.xfs);
    EXPECT_TRUE(c.xfs->empty());
  }
}

}  // namespace

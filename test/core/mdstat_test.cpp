// /proc/mdstat: arrays of each personality and state, their status and sync
// lines, and the lines that are not arrays.
#include "platform/mdstat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using platform::MdArray;

// What a test checks of an array: its device line and its status line.
struct Expected {
  // The tables below fill this struct by position, so a field added or moved here shifts the
  // values in each row.
  const char* name;
  bool active;
  const char* personality;
  // components counts the faulty and spare disks as well: md4 below has 5 components, 1 of them
  // spare, for an array of 4 raid disks.
  std::size_t components, faulty, spare;
  // Empty when the status line does not give the figure, as for raid0, which has no "[2/2]" part.
  // An empty value is not the same as 0.
  std::optional<std::uint64_t> blocks, raid_disks, working_disks;
  // "" when the line has no such part, or when it holds letters other than U and _, as in "[UX]".
  const char* member_status;
  const char* action;  // "" for no sync line
  bool waiting;
  // Empty for an array that waits: "resync=DELAYED" names an action but gives no progress.
  std::optional<std::uint64_t> done, total;
};

// Compares one parsed array with its row. The trace puts the array's name into each failure
// message, which the loops over several arrays need.
void expect_array(const MdArray& a, const Expected& e) {
  SCOPED_TRACE(e.name);
  EXPECT_EQ(a.name, e.name);
  EXPECT_EQ(a.active, e.active);
  EXPECT_EQ(a.personality, e.personality);
  EXPECT_EQ(a.components.size(), e.components);
  std::size_t faulty = 0, spare = 0;
  for (const auto& c : a.components) {
    // Adds 0 or 1 for each component, so the row needs only the totals and not the flags of each
    // disk.
    faulty += c.faulty;
    spare += c.spare;
  }
  EXPECT_EQ(faulty, e.faulty);
  EXPECT_EQ(spare, e.spare);
  EXPECT_EQ(a.blocks, e.blocks);
  EXPECT_EQ(a.raid_disks, e.raid_disks);
  EXPECT_EQ(a.working_disks, e.working_disks);
  EXPECT_EQ(a.member_status, e.member_status);
  // An empty action means that no sync may be present. The return keeps the checks below from
  // running, so waiting, done and total in such a row are not looked at.
  if (std::string_view(e.action).empty()) {
    EXPECT_FALSE(a.sync.has_value());
    return;
  }
  // A failure here leaves only this function, not the calling test, so the arrays after this one
  // are still checked.
  ASSERT_TRUE(a.sync.has_value());
  EXPECT_EQ(a.sync->action, e.action);
  EXPECT_EQ(a.sync->waiting, e.waiting);
  EXPECT_EQ(a.sync->done, e.done);
  EXPECT_EQ(a.sync->total, e.total);
}

TEST(Mdstat, ServerWithArraysOfEveryState) {
  test::FakeOs os(test::fixture("server-storage"));
  std::string text;
  std::vector<MdArray> arrays;
  ASSERT_TRUE(platform::read_mdstat(os, text, arrays).ok());
  // The rows are compared by index, so they also fix the order of the result: md127 comes before
  // md1, which neither sorting by name nor by number would give.
  const Expected expected[] = {
      {"md127", true, "raid1", 2, 0, 0, 1953382464, 2, 2, "UU", "", false, {}, {}},
      {"md1", true, "raid1", 2, 1, 0, 976630464, 2, 1, "U_", "", false, {}, {}},
      {"md2", true, "raid1", 2, 0, 0, 488254464, 2, 2, "UU", "resync", false, 84606976, 488254464},
      {"md3", true, "raid0", 2, 0, 0, 1953258496, {}, {}, "", "", false, {}, {}},
      {"md4", true, "raid5", 5, 0, 1, 2929889280, 4, 3, "UUU_", "recovery", false, 79196160,
       976629760},
      {"md5", false, "", 1, 0, 1, 1048576, {}, {}, "", "", false, {}, {}},
  };
  // Has to hold before the loop, which uses the index of arrays for expected as well.
  ASSERT_EQ(arrays.size(), std::size(expected));
  for (std::size_t i = 0; i < arrays.size(); ++i) expect_array(arrays[i], expected[i]);
  // The component words, flags and slots of one line.
  const auto& md4 = arrays[4].components;
  EXPECT_EQ(md4[0].name, "sdl1");
  // The slot is the number in brackets after the name and not the position in the list: the first
  // component has slot 4. With 4 raid disks the letters of member_status have indexes 0 to 3, so a
  // slot cannot be used to index them.
  EXPECT_EQ(md4[0].slot, 4u);
  EXPECT_EQ(md4[4].name, "sdm1");
  EXPECT_EQ(md4[4].slot, 5u);
  EXPECT_TRUE(md4[4].spare);
  EXPECT_FALSE(md4[3].spare);
}

// Each case holds one array, so a failure points to one form of the device, status or sync line.
TEST(Mdstat, OneArrayPerShape) {
  struct Case {
    const char* what;
    const char* text;
    Expected expected;
  };
  // A part that cannot be read is left empty and the rest of the array is kept: "60x0 blocks [2/1]
  // [U_]" has no block count but still 2 raid disks, 1 of them working. Of the component words
  // "sda1[x] [1] sdb1[2](Q) sdc1[3]" only the last counts. The flags W, J and R are accepted but
  // add to neither faulty nor spare. Progress is taken from the figures in parentheses as they
  // stand, so a check at 1024 of 1000 is not cut to the total.
  const Case cases[] = {
      {"waiting to resync", "md0 : active raid1 sdb1[1] sda1[0]\n"
                            "      1000 blocks super 1.2 [2/2] [UU]\n"
                            "      \tresync=DELAYED\n",
       {"md0", true, "raid1", 2, 0, 0, 1000, 2, 2, "UU", "resync", true, {}, {}}},
      {"pending", "md0 : active (auto-read-only) raid1 sdb1[1] sda1[0]\n"
                  "      1000 blocks super 1.2 [2/2] [UU]\n"
                  "      \tresync=PENDING\n",
       {"md0", true, "raid1", 2, 0, 0, 1000, 2, 2, "UU", "resync", true, {}, {}}},
      {"a check, the bitmap line after it",
       "md9 : active raid6 sde[3] sdd[2] sdc[1] sdb[0]\n"
       "      2000 blocks super 1.2 level 6, 512k chunk, algorithm 2 [4/4] [UUUU]\n"
       "      [>....................]  check =  0.1% (1024/1000) finish=9.1min speed=1K/sec\n"
       "      bitmap: 0/8 pages [0KB], 65536KB chunk\n",
       {"md9", true, "raid6", 4, 0, 0, 2000, 4, 4, "UUUU", "check", false, 1024, 1000}},
      {"a reshape", "md9 : active raid5 sdd[3] sdc[2] sdb[1] sda[0]\n"
                    "      3000 blocks super 0.91 level 5, 64k chunk, algorithm 2 [4/4] [UUUU]\n"
                    "      [====>................]  reshape = 22.6% (678/3000) finish=1min speed=1K/sec\n",
       {"md9", true, "raid5", 4, 0, 0, 3000, 4, 4, "UUUU", "reshape", false, 678, 3000}},
      {"linear, write-mostly and journal flags",
       "md7 : active linear sdb[1](W) sda[0](J)\n      4000 blocks super 1.2 0k rounding\n",
       {"md7", true, "linear", 2, 0, 0, 4000, {}, {}, "", "", false, {}, {}}},
      {"a replacement disk", "md0 : active raid1 sdc1[2](R) sdb1[1] sda1[0](F)\n"
                             "      5000 blocks [2/1] [_U]\n",
       {"md0", true, "raid1", 3, 1, 0, 5000, 2, 1, "_U", "", false, {}, {}}},
      {"blanks for spaces: a tab before the status", "md0 : active raid1 sda1[0]\n"
                                                    "\t6000 blocks [2/1] [U_]\n",
       {"md0", true, "raid1", 1, 0, 0, 6000, 2, 1, "U_", "", false, {}, {}}},
      {"a garbled size", "md0 : active raid1 sda1[0]\n      60x0 blocks [2/1] [U_]\n",
       {"md0", true, "raid1", 1, 0, 0, {}, 2, 1, "U_", "", false, {}, {}}},
      {"member status of other letters", "md0 : active raid1 sda1[0]\n      1 blocks [2/1] [UX]\n",
       {"md0", true, "raid1", 1, 0, 0, 1, 2, 1, "", "", false, {}, {}}},
      {"bad component words skipped", "md0 : active raid1 sda1[x] [1] sdb1[2](Q) sdc1[3]\n"
                                      "      7 blocks [2/1] [U_]\n",
       {"md0", true, "raid1", 1, 0, 0, 7, 2, 1, "U_", "", false, {}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the array between the two lines that frame it in the file. Both contain a colon like a
    // device line, yet neither may be counted as an array.
    std::string text = std::string("Personalities : [raid1]\n") + c.text + "\nunused devices: <none>\n";
    std::vector<MdArray> arrays = platform::parse_mdstat(text);
    // Guards arrays[0]: on a failure the test ends here, without the cases that follow.
    ASSERT_EQ(arrays.size(), 1u);
    expect_array(arrays[0], c.expected);
  }
}

// Parsing and reading answer differently: parse_mdstat returns the arrays it could make out, while
// read_mdstat also tells whether a line was not understood.
TEST(Mdstat, WhatIsNoArray) {
  struct Case {
    const char* what;
    const char* text;
    std::size_t arrays;
    bool read_ok;  // through read_mdstat
  };
  const Case cases[] = {
      {"no arrays", "Personalities : \nunused devices: <none>\n", 0, true},
      {"empty", "", 0, true},
      {"no colon", "md0 active raid1 sda1[0]\n      1 blocks\n", 0, false},
      {"an unknown state", "md0 : degraded raid1 sda1[0]\n      1 blocks\n", 0, false},
      {"indented lines before any array", "      1 blocks [2/2] [UU]\nmd0 : active raid1 a[0]\n", 1, true},
      {"one bad line among good ones",
       "md0 : active raid1 a[0]\n      1 blocks\nmd1 : ??\n      2 blocks\nmd2 : active raid0 b[0]\n", 2,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::parse_mdstat(c.text).size(), c.arrays);
    test::FakeOs os;
    os.files["proc/mdstat"] = c.text;
    std::string text;
    std::vector<MdArray> arrays;
    EXPECT_EQ(platform::read_mdstat(os, text, arrays).ok(), c.read_ok);
    // Checked even when the read was not ok, since the arrays that could be parsed are handed over
    // together with the failure.
    EXPECT_EQ(arrays.size(), c.arrays);
  }
}

// A kernel without the md driver has no such file, so its absence means no arrays. Any caller that
// treated it as an error would report one on ordinary machines.
TEST(Mdstat, AbsentFileIsNoFailureAndAnUnreadableOneIs) {
  test::FakeOs empty;
  std::string text;
  std::vector<MdArray> arrays;
  EXPECT_TRUE(platform::read_mdstat(empty, text, arrays).ok());
  EXPECT_TRUE(arrays.empty());

  // This tree does hold arrays, so the empty list below comes from the failed read and not from an
  // empty file.
  test::FakeOs failing(test::fixture("server-storage"));
  failing.fail = "read proc/mdstat";
  failing.fail_errno = EACCES;
  platform::Source source = platform::read_mdstat(failing, text, arrays);
  // EACCES is kept as an error, unlike the missing file above: here there may be arrays that could
  // not be seen.
  EXPECT_EQ(source.state, platform::Source::State::unreadable);
  EXPECT_EQ(source.error, EACCES);
  EXPECT_TRUE(arrays.empty());
}

}  // namespace

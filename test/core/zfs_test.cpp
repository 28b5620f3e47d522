// proc/spl/kstat/zfs/<table>: the kstat tables and the zfs group.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "counters.h"
#include "platform/zfs.h"
#include "process_os.h"

namespace {

namespace sc = system_info_counters;
using Lines = std::vector<std::pair<std::string, double>>;

// Copies names into strings so that the parsed lines compare by value with the expected pairs.
Lines lines_of(const std::vector<platform::KstatLine>& parsed) {
  Lines out;
  for (const auto& l : parsed) out.emplace_back(std::string(l.name), l.value);
  return out;
}

TEST(Zfs, ParseKstatTable) {
  // A table opens with two lines, one of numbers and one of column titles. The cases without them
  // are refused even though their data line is good.
  const std::string head = "13 1 0x01 14 3808 5421798741 1101427195417\nname                            type data\n";
  struct Case {
    std::string text;
    bool whole;
    Lines lines;
  };
  // The middle column is the type, which sets the range: 4 is unsigned and 3 is signed, both 64
  // bits wide. So -1 is bad under type 4, and 9223372036854775808, one above the signed maximum,
  // is bad under type 3. A line of another type is skipped without making the table malformed,
  // whereas a bad number drops its line and does.
  const Case cases[] = {
      {head + "hits                            4    8772612\nc_max 4 8589934592\n", true,
       {{"hits", 8772612}, {"c_max", 8589934592.0}}},
      {head + "memory_available_bytes          3    -1847713792\nfree 3 12\n", true,
       {{"memory_available_bytes", -1847713792.0}, {"free", 12}}},
      // Other kstat types (7: a string) are left out.
      {head + "name_str 7 text\nhits 4 1\n", true, {{"hits", 1}}},
      {head, true, {}},
      {head + "hits 4 -1\nmisses 4 2\n", false, {{"misses", 2}}},  // type 4 is unsigned
      {head + "hits 4 x\n", false, {}},
      {head + "hits 4 1 2\n", false, {}},
      {head + "big 3 9223372036854775808\n", false, {}},
      {head + "low 3 -9223372036854775808\n", true, {{"low", -9223372036854775808.0}}},
      {"hits 4 1\n", false, {}},  // no header
      {"13 1 0x01\nhits 4 1\n", false, {}},
      {"", false, {}},
  };
  // Shared by all cases, so the parser must clear it each time, also when it refuses the text.
  std::vector<platform::KstatLine> out;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::parse_kstat(c.text, out), c.whole) << c.text;
    EXPECT_EQ(lines_of(out), c.lines) << c.text;
  }
}

// Limits the read to this group, so that the failures checked below are all its own.
sc::Groups zfs_only() {
  sc::Groups g;
  g.add(sc::Group::zfs);
  return g;
}

std::vector<std::string> failures_of(const sc::Counters& c) {
  std::vector<std::string> out;
  for (const sc::Failure& f : c.failures) out.push_back(f.group + " " + f.code + " " + f.path);
  return out;
}

TEST(ZfsGroup, EachTableOfTheFixture) {
  test::ProcessOs os(test::fixture("server-filesystems"));
  sc::Counters c = sc::read_counters(os, zfs_only(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  std::vector<std::string> tables;
  for (const auto& t : *c.zfs) tables.push_back(t.table);
  // dbufstats is in the tree but not among the tables read.
  EXPECT_EQ(tables, (std::vector<std::string>{"abdstats", "arcstats", "dmu_tx", "dnodestats", "fm", "vdev_cache_stats",
                                              "vdev_mirror_stats", "xuio_stats", "zfetchstats", "zil"}));
  // Position 1 is arcstats in the order just checked.
  const sc::Entries& arc = c.zfs->at(1).stats;
  ASSERT_EQ(arc.entries.size(), 17u);
  EXPECT_EQ(arc.entries.front(), (std::pair<std::string, double>{"hits", 8772612}));
  EXPECT_EQ(arc.entries.back(), (std::pair<std::string, double>{"memory_available_bytes", 1847713792}));
  // Names are kept as the kernel writes them, hyphen included.
  EXPECT_EQ(c.zfs->at(4).stats.entries, (std::vector<std::pair<std::string, double>>{{"erpt-dropped", 18}}));
}

TEST(ZfsGroup, AGarbledTableIsNamedAndAMissingOneIsNoFailure) {
  test::ProcessOs os(test::fixture("server-filesystems"));
  os.files["proc/spl/kstat/zfs/zfetchstats"] = "garbage\n";
  sc::Counters c = sc::read_counters(os, zfs_only(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{"zfs EPARSE /proc/spl/kstat/zfs/zfetchstats"});
  // A garbled table keeps its place with no entries, so there are still ten. This differs from the
  // xfs group, which drops a device whose file is garbled.
  EXPECT_EQ(c.zfs->size(), 10u);
  // Position 8 is zfetchstats, the table replaced above.
  EXPECT_TRUE(c.zfs->at(8).stats.entries.empty());
  EXPECT_EQ(c.zfs->at(1).stats.entries.size(), 17u);  // the others stay

  test::ProcessOs none(test::fixture("empty"));
  sc::Counters got = sc::read_counters(none, zfs_only(), {});
  EXPECT_EQ(failures_of(got), std::vector<std::string>{});
  // Where there is no ZFS the group is present with no tables, and no failure is recorded.
  EXPECT_TRUE(got.zfs->empty());
}

}  // namespace

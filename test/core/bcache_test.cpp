// sys/fs/bcache/<uuid>/: bcache's figures with their binary units, the
// writeback rate's lines, a cache set's devices and the bcache group.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "counters.h"
#include "fake_os.h"
#include "platform/bcache.h"
#include "process_os.h"

namespace {

namespace sc = system_info_counters;
// Names the cache set's directory in the fixture; the group tests expect it as the set's uuid and
// build the paths of replaced files from it.
constexpr const char* kUuid = "5f1c2b3a-9d8e-4f7a-b6c5-d4e3f2a1b0c9";

TEST(Bcache, ParseValueTable) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // The accepted form is an optional minus, digits, at most one decimal digit after a point, an
  // optional k, M, G or T in powers of 1024, and an optional /sec, with blanks around it ignored.
  // So -12.5k/sec is -12800, while 1.25k, 1.k and .5k are refused, as is a time such as -1ms.
  const Case cases[] = {
      {"97\n", 97}, {"0", 0}, {"19.5k\n", 19.5 * 1024}, {"512k", 512.0 * 1024}, {"1.2M\n", 1.2 * 1048576},
      {"3.5G", 3.5 * 1073741824}, {"1.0T", 1099511627776.0}, {"-12.5k/sec", -12.5 * 1024}, {"1.1M/sec\n", 1.1 * 1048576},
      {" 7 \n", 7}, {"0.0k", 0},
      {"", std::nullopt}, {"k", std::nullopt}, {"1.25k", std::nullopt}, {"1.k", std::nullopt}, {".5k", std::nullopt},
      {"12x", std::nullopt}, {"1 2", std::nullopt}, {"+3", std::nullopt}, {"--1", std::nullopt}, {"1kk", std::nullopt},
      {"-1ms", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> got = platform::parse_bcache_value(c.text);
    // Presence is compared first, so that a refused text expected to parse ends the test here and
    // a wrongly accepted one never reaches the dereference of an empty expectation.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
    }
  }
}

// The last line, next io, holds -1ms, which the value parser refuses, yet the whole text must
// still be accepted.
TEST(Bcache, WritebackRateDebugLines) {
  platform::BcacheBacking b;
  EXPECT_TRUE(platform::parse_writeback_rate_debug(
      "rate:\t\t1.1M/sec\ndirty:\t\t20.4G\ntarget:\t\t10.2G\nproportional:\t512.0k\nintegral:\t-3\n"
      "change:\t\t-12.5k/sec\nnext io:\t-1ms\n",
      b));
  // Figures such as 1.1 and 10.2 have no exact binary form, so they are compared with a few units
  // of tolerance; 512.0 and -12.5 times 1024 are exact and compared as such.
  EXPECT_DOUBLE_EQ(*b.rate, 1.1 * 1048576);
  EXPECT_DOUBLE_EQ(*b.target, 10.2 * 1073741824);
  EXPECT_EQ(b.proportional, 512.0 * 1024);
  EXPECT_EQ(b.integral, -3);
  EXPECT_EQ(b.change, -12800);
  EXPECT_FALSE(b.dirty_data);  // dirty_data has it

  // One bad line makes the result false without stopping the reading: rate stays empty, but target
  // on the following line is still taken as 1 * 1024.
  platform::BcacheBacking bad;
  EXPECT_FALSE(platform::parse_writeback_rate_debug("rate: fast\ntarget: 1k\n", bad));
  EXPECT_FALSE(bad.rate);
  EXPECT_EQ(bad.target, 1024);
}

// Selects this group alone, so failures of other groups cannot enter the comparisons.
sc::Groups bcache_only() {
  sc::Groups g;
  g.add(sc::Group::bcache);
  return g;
}

// Flattens each failure to one string of group, code and path, so a single comparison checks both
// their number and their content.
std::vector<std::string> failures_of(const sc::Counters& c) {
  std::vector<std::string> out;
  for (const sc::Failure& f : c.failures) out.push_back(f.group + " " + f.code + " " + f.path);
  return out;
}

TEST(BcacheGroup, EveryFigureOfTheFixture) {
  test::ProcessOs os(test::fixture("server-filesystems"));
  sc::Counters c = sc::read_counters(os, bcache_only(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  ASSERT_EQ(c.bcache->size(), 1u);
  const sc::BcacheCounters& s = c.bcache->front();
  EXPECT_EQ(s.uuid, kUuid);
  // 19968 equals 19.5 * 1024: a figure counted in sectors is scaled by its binary suffix too.
  EXPECT_EQ(s.averageKeySizeSectors, 19968);
  EXPECT_DOUBLE_EQ(*s.btreeCacheSizeBytes, 1.2 * 1048576);
  EXPECT_EQ(s.cacheAvailablePercent, 97);
  EXPECT_EQ(s.congested, 0);
  EXPECT_EQ(s.rootUsagePercent, 2);
  EXPECT_EQ(s.treeDepth, 1);
  EXPECT_EQ(s.activeJournalEntries, 3);
  EXPECT_EQ(s.btreeNodes, 12);
  EXPECT_DOUBLE_EQ(*s.btreeReadAverageSeconds, 0.001305);  // 1305 µs
  EXPECT_EQ(s.cacheReadRaces, 7);

  ASSERT_EQ(s.backingDevices.size(), 1u);
  const sc::BcacheBackingCounters& b = s.backingDevices[0];
  EXPECT_EQ(b.device, "bdev0");
  EXPECT_DOUBLE_EQ(*b.dirtyDataBytes, 20.4 * 1073741824);
  EXPECT_DOUBLE_EQ(*b.dirtyTargetBytes, 10.2 * 1073741824);
  EXPECT_DOUBLE_EQ(*b.writebackRateBytesPerSecond, 1.1 * 1048576);
  EXPECT_EQ(b.writebackRateProportionalTerm, 524288);
  EXPECT_EQ(b.writebackRateIntegralTerm, 0);
  EXPECT_EQ(b.writebackChange, -12800);
  EXPECT_EQ(b.bypassedBytes, 3.5 * 1073741824);
  const std::vector<std::optional<double>> counts = {b.cacheHits, b.cacheMisses, b.cacheBypassHits, b.cacheBypassMisses,
                                                     b.cacheMissCollisions, b.cacheReadaheads};
  // Compared as one list, in the order of the vector above; a figure that was not read would show
  // as an empty optional, not as 0.
  EXPECT_EQ(counts, (std::vector<std::optional<double>>{289472, 1024, 12, 34, 5, 0}));

  ASSERT_EQ(s.cacheDevices.size(), 1u);
  const sc::BcacheCacheCounters& k = s.cacheDevices[0];
  EXPECT_EQ(k.device, "cache0");
  EXPECT_EQ(k.ioErrors, 2);
  EXPECT_EQ(k.metadataWrittenBytes, 1.5 * 1073741824);
  EXPECT_DOUBLE_EQ(*k.writtenBytes, 100.7 * 1073741824);
}

TEST(BcacheGroup, AGarbledFileIsNamedAndTakesOnlyItsFigure) {
  const std::string set = std::string("sys/fs/bcache/") + kUuid + "/";
  struct Case {
    std::string file;
    // Whether the figures probed at each level, the set, its backing device and its cache device,
    // are expected to survive the garbling.
    bool set_figure, backing_figure, cache_figure;
  };
  const Case cases[] = {
      {set + "tree_depth", false, true, true},
      {set + "internal/btree_nodes", false, true, true},
      {set + "bdev0/stats_total/cache_hits", true, false, true},
      {set + "bdev0/writeback_rate_debug", true, false, true},
      {set + "cache0/written", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::ProcessOs os(test::fixture("server-filesystems"));
    // Replaces one file of the fixture. The text is no number for the plain files, and for
    // writeback_rate_debug it is a known key with an unreadable value, so one string garbles every
    // case.
    os.files[c.file] = "rate: x\n";
    sc::Counters got = sc::read_counters(os, bcache_only(), {});
    // Exactly one failure, and its path is the group's directory, not the garbled file.
    EXPECT_EQ(failures_of(got), std::vector<std::string>{"bcache EPARSE /sys/fs/bcache"});
    ASSERT_EQ(got.bcache->size(), 1u);
    const sc::BcacheCounters& s = got.bcache->front();
    // Both set-level figures are joined with &&, so losing either one makes this false.
    EXPECT_EQ(s.treeDepth.has_value() && s.btreeNodes.has_value(), c.set_figure);
    // at(0) runs before the unchecked index, so a missing device throws instead of reading past
    // the end.
    EXPECT_EQ(s.backingDevices.at(0).cacheHits.has_value() && s.backingDevices[0].writebackRateBytesPerSecond.has_value(),
              c.backing_figure);
    EXPECT_EQ(s.cacheDevices.at(0).writtenBytes.has_value(), c.cache_figure);
    EXPECT_EQ(s.cacheAvailablePercent, 97);  // the others stay
  }
  // A tree without bcache is a normal system: an empty list and no failure.
  test::ProcessOs none(test::fixture("empty"));
  sc::Counters got = sc::read_counters(none, bcache_only(), {});
  EXPECT_EQ(failures_of(got), std::vector<std::string>{});
  EXPECT_TRUE(got.bcache->empty());
}

}  // namespace

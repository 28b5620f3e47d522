// sys/class/scsi_tape: the stats of each st<N> (not its other modes), in
// seconds and counts; a missing file an absent figure, a garbled one a
// malformed source.
#include "platform/tape.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "counters.h"
#include "fake_os.h"

namespace {

namespace sc = system_info_counters;

// Asks for this one group only, so that any entry in failures comes from the tape reader.
sc::Counters read_tapes(const platform::Os& os) {
  sc::Groups g;
  g.add(sc::Group::tapestats);
  return sc::read_counters(os, g, {});
}

// A fresh machine for each call, so that a test can overlay a file or make a call fail without
// touching the next case.
std::unique_ptr<test::FakeOs> server() { return std::make_unique<test::FakeOs>(test::fixture("server-storage")); }

TEST(Tapestats, DrivesOfAServer) {
  // The machine is gone at the end of this statement, so the counters must hold their own data.
  sc::Counters c = read_tapes(*server());
  EXPECT_TRUE(c.failures.empty());
  ASSERT_TRUE(c.tapestats);
  // st0a and nst0 are st0 in other modes.
  ASSERT_EQ(c.tapestats->size(), 2u);
  const sc::TapeCounters& st0 = c.tapestats->at(0);
  EXPECT_EQ(st0.device, "st0");
  EXPECT_EQ(st0.ioNow, 1);
  // The kernel's figure is in nanoseconds: 9247011087720 becomes about 9247.01 seconds. The
  // comparison is exact, so the conversion has to round as a division by 1e9 does.
  EXPECT_EQ(st0.ioSeconds, 9247011087720 / 1e9);
  EXPECT_EQ(st0.otherIos, 1409);
  EXPECT_EQ(st0.readBytes, 979383912);
  EXPECT_EQ(st0.reads, 3741);
  EXPECT_EQ(st0.readSeconds, 33788355744 / 1e9);
  EXPECT_EQ(st0.residuals, 19);
  EXPECT_EQ(st0.writtenBytes, 1496246784000);
  EXPECT_EQ(st0.writes, 53772916);
  EXPECT_EQ(st0.writeSeconds, 5233597394395 / 1e9);
  EXPECT_EQ(c.tapestats->at(1).device, "st1");
  EXPECT_EQ(c.tapestats->at(1).otherIos, 4);
}

TEST(Tapestats, CountTexts) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> count;
  };
  // The full 64-bit range is accepted and one more is refused rather than wrapped. A plus sign is
  // refused too, though platform::parse_u64 takes one.
  const Case cases[] = {
      {"1409\n", 1409}, {"0", 0}, {" 7 \n", 7}, {"18446744073709551615\n", UINT64_MAX},
      {"18446744073709551616\n", std::nullopt}, {"+3\n", std::nullopt}, {"-1\n", std::nullopt},
      {"12 34\n", std::nullopt}, {"\n", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::parse_tape_count(c.text), c.count);
    auto os = server();
    os->files["sys/class/scsi_tape/st0/stats/read_cnt"] = c.text;
    std::vector<platform::TapeDrive> drives;
    platform::Source source = platform::read_tape_stats(*os, drives);
    // One garbled file makes the whole source malformed, yet both drives are still listed and the
    // garbled figure alone is absent.
    EXPECT_EQ(source.state, c.count ? platform::Source::State::read : platform::Source::State::malformed);
    ASSERT_EQ(drives.size(), 2u);
    // stats is indexed by position: read_cnt, overlaid above, is at 4. Reordering the files the
    // reader goes through would break this.
    EXPECT_EQ(drives[0].stats[4], c.count);
    EXPECT_EQ(drives[0].stats[2], 1409u);  // other_cnt, beside it
  }
}

// A file this kernel lacks is no failure; any other failed read is, the
// drive's other figures read all the same.
TEST(Tapestats, UnreadableFilesAndDirectories) {
  // fail names the operation and the path that the fake machine refuses, and error the errno it
  // gives. A drive whose stats directory can't be opened is left out, while a drive with one
  // unreadable file stays.
  struct Case {
    const char* fail;
    int error;
    bool fails;
    std::size_t drives;
  };
  const Case cases[] = {
      {"read sys/class/scsi_tape/st0/stats/write_ns", ENOENT, false, 2},
      {"read sys/class/scsi_tape/st0/stats/write_ns", EIO, true, 2},
      {"open sys/class/scsi_tape/st0/stats", ENOENT, false, 1},
      {"open sys/class/scsi_tape/st0/stats", EACCES, true, 1},
      {"list sys/class/scsi_tape", EACCES, true, 0},
      {"open sys/class/scsi_tape", ENOENT, false, 0},
      {"open sys/class/scsi_tape", EACCES, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    SCOPED_TRACE(c.error);
    auto failing = [&] {
      auto os = server();
      os->fail = c.fail;
      os->fail_errno = c.error;
      return os;
    };
    std::vector<platform::TapeDrive> drives;
    platform::Source source = platform::read_tape_stats(*failing(), drives);
    EXPECT_EQ(source.ok(), !c.fails);
    if (c.fails) {
      EXPECT_EQ(source.error, c.error);
    }
    EXPECT_EQ(drives.size(), c.drives);
    sc::Counters counters = read_tapes(*failing());
    // The group is present even when the tape directory is missing: an empty list, not an absent
    // one.
    ASSERT_TRUE(counters.tapestats);
    ASSERT_EQ(counters.tapestats->size(), c.drives);
    ASSERT_EQ(counters.failures.size(), c.fails ? 1u : 0u);
    if (c.fails) {
      EXPECT_EQ(counters.failures[0].group, "tapestats");
      // The failure names the class directory whichever file or drive went wrong, and with a
      // leading slash that the paths given to the fake machine lack.
      EXPECT_EQ(counters.failures[0].path, "/sys/class/scsi_tape");
    }
    // The two write_ns rows: only the time is lost, the count of writes beside it is kept.
    if (c.drives == 2) {
      EXPECT_EQ(counters.tapestats->at(0).writeSeconds, std::nullopt);
      EXPECT_EQ(counters.tapestats->at(0).writes, 53772916);
    }
  }
}

}  // namespace

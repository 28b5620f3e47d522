// /proc/net/softnet_stat: a line of hexadecimal words per processor, the
// first three kept.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "fake_os.h"
#include "platform/softnet_stat.h"

namespace {

using Row = std::array<std::uint64_t, 3>;

// Puts the three kept words into arrays, so that whole tables compare with one EXPECT_EQ.
std::vector<Row> rows_of(const std::vector<platform::SoftnetStat>& parsed) {
  std::vector<Row> out;
  for (const auto& s : parsed) out.push_back({s.processed, s.dropped, s.time_squeezed});
  return out;
}

// Digits may be of either case, a blank line is skipped and the last line needs no line feed.
// Words after the third are not kept but must still be hexadecimal, as the row ending in zz shows.
// Signs and a 0x prefix are refused, and so is 1 followed by sixteen zeros, which is 2^64 and one
// too large.
TEST(SoftnetStat, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"0003ae83 00000001 00000003 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
       "00000000 00000000 00000000 00000000\n"
       "0004741A 00000000 00000002 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
       "00000000 00000001 00000000 00000000\n",
       true, {{0x3ae83, 1, 3}, {0x4741a, 0, 2}}},
      {"a1 a2 a3\n\nb1 b2 b3", true, {{0xa1, 0xa2, 0xa3}, {0xb1, 0xb2, 0xb3}}},
      {"", true, {}},
      {"a1 a2\n", false, {}},
      {"a1 a2 a3\nb1 b2 b3 zz\n", false, {}},
      {"a1 a2 -a3\n", false, {}},
      {"0xa1 a2 a3\n", false, {}},
      {"10000000000000000 1 1\n", false, {}},
  };
  // One vector serves all cases, so rows left from an earlier case would show. A failed parse must
  // leave it empty, even when the first line was good.
  std::vector<platform::SoftnetStat> out;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::parse_softnet_stat(c.text, out), c.ok) << c.text;
    EXPECT_EQ(rows_of(out), c.rows) << c.text;
  }
}

TEST(SoftnetStat, ReadsTheFixtureMissingAndMalformed) {
  using State = platform::Source::State;
  std::string text;
  std::vector<platform::SoftnetStat> out;
  test::FakeOs os(test::fixture("proc-counter-families"));
  ASSERT_TRUE(platform::read_softnet_stat(os, text, out).ok());
  EXPECT_EQ(rows_of(out), (std::vector<Row>{{0x3ae83, 1, 3}, {0x4741a, 0, 2}, {0x3c47f, 4, 0xa}}));
  test::FakeOs empty;
  platform::Source missing = platform::read_softnet_stat(empty, text, out);
  EXPECT_EQ(missing.state, State::unreadable);
  EXPECT_EQ(missing.error, ENOENT);
  // An empty text parses as zero rows, but an empty file is malformed: the reader is stricter here
  // than parse_softnet_stat.
  for (const char* bad : {"", "1 2\n"}) {
    test::FakeOs os2;
    os2.files["proc/net/softnet_stat"] = bad;
    EXPECT_EQ(platform::read_softnet_stat(os2, text, out).state, State::malformed) << bad;
  }
}

}  // namespace

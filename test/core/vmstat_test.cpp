// /proc/vmstat: "name value" lines, every line or a malformed file.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "fake_os.h"
#include "platform/vmstat.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::uint64_t>>;

// Copies each name into a string so that the result compares by value with the expected tables.
Lines lines_of(const std::vector<platform::VmstatLine>& parsed) {
  Lines out;
  for (const auto& l : parsed) out.emplace_back(std::string(l.name), l.value);
  return out;
}

TEST(Vmstat, ParseTable) {
  struct Case {
    const char* text;
    bool whole;
    Lines lines;
  };
  // Blanks or tabs separate name and value, and blank lines are skipped without making the file
  // malformed. The largest value is 2^64 - 1, and one more is a bad line, not a wrapped or capped
  // number.
  const Case cases[] = {
      {"nr_free_pages 3622210\npgfault 480611196\n", true, {{"nr_free_pages", 3622210}, {"pgfault", 480611196}}},
      {"pgfault 1", true, {{"pgfault", 1}}},  // no final line feed
      {"a 1\n\n  \nb\t2\n", true, {{"a", 1}, {"b", 2}}},
      {"big 18446744073709551615\n", true, {{"big", UINT64_MAX}}},
      {"", true, {}},
      // Bad lines are left out and make the file malformed; the others stay.
      {"a 1\nb 18446744073709551616\nc 3\n", false, {{"a", 1}, {"c", 3}}},
      {"a -1\nc 3\n", false, {{"c", 3}}},
      {"a 1 2\n", false, {}},
      {"a\n", false, {}},
      {"a 0x10\n", false, {}},
      {"a 1.5\n", false, {}},
  };
  // One vector serves all cases, so parse_vmstat must clear it: otherwise the second case would
  // still hold nr_free_pages from the first.
  std::vector<platform::VmstatLine> out;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::parse_vmstat(c.text, out), c.whole) << c.text;
    EXPECT_EQ(lines_of(out), c.lines) << c.text;
  }
}

TEST(Vmstat, ReadsTheFixtureAndTellsMissingFromMalformed) {
  test::FakeOs os(test::fixture("proc-counter-families"));
  std::string text;
  std::vector<platform::VmstatLine> out;
  ASSERT_TRUE(platform::read_vmstat(os, text, out).ok());
  Lines lines = lines_of(out);
  ASSERT_EQ(lines.size(), 11u);
  // Checking by position shows that the lines keep the order of the file.
  EXPECT_EQ(lines[2], (std::pair<std::string, std::uint64_t>{"pgpgin", 8570905}));
  EXPECT_EQ(lines[9], (std::pair<std::string, std::uint64_t>{"oom_kill", 3}));

  test::FakeOs empty;
  // The vector still holds the fixture's 11 lines here, so finding it empty afterwards shows that
  // a failed read clears it.
  platform::Source missing = platform::read_vmstat(empty, text, out);
  EXPECT_EQ(missing.state, platform::Source::State::unreadable);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_TRUE(out.empty());

  // An empty text is whole to parse_vmstat, yet read_vmstat calls an empty file malformed. One bad
  // line is enough as well, even after a good one.
  for (const char* bad : {"", "garbage\n", "pgfault 1\npgmajfault x\n"}) {
    test::FakeOs os2;
    os2.files["proc/vmstat"] = bad;
    EXPECT_EQ(platform::read_vmstat(os2, text, out).state, platform::Source::State::malformed) << bad;
  }
}

}  // namespace

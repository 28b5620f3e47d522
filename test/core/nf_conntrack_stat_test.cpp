// /proc/net/stat/nf_conntrack: columns found by the header's names, the
// processors' hexadecimal lines added up.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include "fake_os.h"
#include "platform/nf_conntrack_stat.h"

namespace {

using Sums = std::array<std::uint64_t, 8>;  // found invalid ignore insert insert_failed drop early_drop search_restart

// The order here has to follow the order named beside Sums. Both are plain unsigned numbers, so a
// swapped pair would still compile and would only show up as a wrong sum in the cases below.
Sums sums_of(const platform::ConntrackStat& s) {
  return {s.found, s.invalid, s.ignore, s.insert, s.insert_failed, s.drop, s.early_drop, s.search_restart};
}

constexpr const char* kHeader =
    "entries  clashres found new invalid ignore delete chainlength insert insert_failed drop early_drop "
    "icmp_error  expect_new expect_create expect_delete search_restart\n";

TEST(NfConntrackStat, ParseTable) {
  struct Case {
    std::string text;
    std::optional<Sums> sums;
  };
  // The values number their own columns: after entries (0x11) they run from 1 to 0x10, so a sum
  // tells which column it was taken from. found is the third column and holds 2, search_restart
  // the last and holds 0x10.
  const std::string row1 =
      "00000011  00000001 00000002 00000003 00000004 00000005 00000006 00000007 00000008 00000009 0000000a "
      "0000000b 0000000c  0000000d 0000000e 0000000f 00000010\n";
  // The same numbers shifted left by eight bits, so the two lines cannot hide each other in a sum:
  // found is 0x2 + 0x200 = 0x202. The upper-case 00000A00 checks that both cases of hexadecimal
  // digit are read.
  const std::string row2 =
      "00000011  00000100 00000200 00000300 00000400 00000500 00000600 00000700 00000800 00000900 00000A00 "
      "00000b00 00000c00  00000d00 00000e00 00000f00 00001000\n";
  // A header without processor lines counts as eight zero sums, not as a failure. The texts
  // without a result are, in order: a header lacking search_restart, a line of two values, a line
  // of 18 values under 17 columns, a digit outside hexadecimal, a minus sign, and no text. In the
  // saturating case ffffffffffffffff + 1 would wrap to 0.
  const Case cases[] = {
      {kHeader + row1, Sums{0x2, 0x4, 0x5, 0x8, 0x9, 0xa, 0xb, 0x10}},
      {kHeader + row1 + row2 + "\n", Sums{0x202, 0x404, 0x505, 0x808, 0x909, 0xa0a, 0xb0b, 0x1010}},
      {kHeader, Sums{}},
      // Columns taken by name: a layout with only the wanted ones, reordered.
      {"search_restart drop found invalid ignore insert insert_failed early_drop\n1 2 3 4 5 6 7 8\n",
       Sums{3, 4, 5, 6, 7, 2, 8, 1}},
      // The sum sticks at the top instead of wrapping.
      {"found invalid ignore insert insert_failed drop early_drop search_restart\n"
       "ffffffffffffffff 0 0 0 0 0 0 0\n1 0 0 0 0 0 0 0\n",
       Sums{UINT64_MAX, 0, 0, 0, 0, 0, 0, 0}},
      {"found invalid ignore insert insert_failed drop early_drop\n1 2 3 4 5 6 7\n", std::nullopt},
      {kHeader + std::string("00000001 00000002\n"), std::nullopt},
      {kHeader + row1.substr(0, row1.size() - 1) + " 00000001\n", std::nullopt},
      {kHeader + std::string("0000001g") + row1.substr(8), std::nullopt},
      {kHeader + std::string("-0000001") + row1.substr(8), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<platform::ConntrackStat> s = platform::parse_nf_conntrack_stat(c.text);
    // Stops the test on a mismatch, because the comparison below dereferences both optionals.
    ASSERT_EQ(s.has_value(), c.sums.has_value()) << c.text;
    if (s) {
      EXPECT_EQ(sums_of(*s), *c.sums) << c.text;
    }
  }
}

TEST(NfConntrackStat, ReadsOldAndNewHeadersMissingAndMalformed) {
  using State = platform::Source::State;
  struct Case {
    const char* fixture;
    Sums sums;
  };
  const Case cases[] = {
      {"proc-counter-families", Sums{0x202, 0x404, 0x505, 0x808, 0x909, 0xa0a, 0xb0b, 0x1010}},
      // "searched" and "delete_list" where later kernels write "clashres" and "chainlength".
      {"proc-counter-families-old-kernel", Sums{0x61, 0x63, 0x64, 0x67, 0x68, 0x69, 0x6a, 0x6f}},
  };
  // Shared by the reads that follow, so s still holds the last fixture's sums when the missing
  // file is read. The later check that s is empty thus shows that a failed read clears the old
  // result.
  std::string text;
  std::optional<platform::ConntrackStat> s;
  for (const Case& c : cases) {
    test::FakeOs os(test::fixture(c.fixture));
    ASSERT_TRUE(platform::read_nf_conntrack_stat(os, text, s).ok()) << c.fixture;
    EXPECT_EQ(sums_of(*s), c.sums) << c.fixture;
  }
  test::FakeOs empty;
  platform::Source missing = platform::read_nf_conntrack_stat(empty, text, s);
  EXPECT_EQ(missing.state, State::unreadable);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_FALSE(s.has_value());
  test::FakeOs bad;
  // The header has found but lacks the other wanted columns, which makes a readable file malformed
  // rather than a set of partial sums.
  bad.files["proc/net/stat/nf_conntrack"] = "entries found\n1 2\n";
  EXPECT_EQ(platform::read_nf_conntrack_stat(bad, text, s).state, State::malformed);
}

}  // namespace

/*
 * Pins the text helpers by tables of edge cases: numbers, trimming, UTF-8 checking and repair, and
 * splitting into lines. The number parsers take the whole text or nothing, so blanks or trailing
 * characters give nullopt instead of a partial value. They differ in which signs and forms they
 * accept, and the tables are the place to see that.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace {

// One leading plus and leading zeros are accepted; a minus never is. The two twenty-digit rows
// stand on either side of the limit: 2^64 - 1 is read, 2^64 is nullopt and does not wrap to 0.
TEST(ParseU64, Table) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"-1", std::nullopt},
      {"-", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1a", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::parse_u64(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Signs and exponents are read as strtod reads them, but a leading blank and hexadecimal, which
// strtod would take, are refused.
TEST(ParseDouble, WhatStrtodReads) {
  struct Case {
    std::string_view text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"2893.204", 2893.204},
      {"+35.2", 35.2},
      {"-5.5", -5.5},
      {"1e3", 1000.0},
      {"+-35.2", std::nullopt},  // no second sign, as strtod
      {"++1", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::parse_double(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Digits, then optionally a point with digits on both sides of it. Signs, exponents, nan and inf
// are refused although parse_double's kind of syntax has room for some of them.
TEST(ParseDecimalFraction, OnlyWhatTheKernelWrites) {
  // 10^400, where a double ends near 1.8 * 10^308. The result must be nullopt, not infinity.
  const std::string huge = "1" + std::string(400, '0');  // beyond a double
  struct Case {
    std::string_view text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"0.52", 0.52},
      {"12345.67", 12345.67},
      {"3", 3.0},
      {"007.50", 7.5},
      {"-1.00", std::nullopt},
      {"+0.50", std::nullopt},
      {"1e3", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"1.", std::nullopt},
      {".5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {huge, std::nullopt},
  };
  for (const auto& c : cases) {
    // Cut to 20 characters so that a failure on the huge number stays readable.
    EXPECT_EQ(platform::parse_decimal_fraction(c.text), c.expected) << '"' << c.text.substr(0, 20) << '"';
  }
}

// Vertical tab and form feed count as blanks too. Blanks inside the text stay, trim_start leaves
// the end alone, and a text of blanks only becomes empty.
TEST(Trim, AsciiBlanksOnBothEnds) {
  EXPECT_EQ(platform::trim(" \t\r\n x y \v\f"), "x y");
  EXPECT_EQ(platform::trim_start("  x "), "x ");
  EXPECT_EQ(platform::trim("   "), "");
}

// Well-formed length is not enough: overlong forms, surrogates and code points above U+10FFFF have
// the right number of bytes and must still fail.
TEST(Utf8, Validation) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x82\xac", true},          // euro sign
      {"\xf0\x9f\x98\x80", true},      // emoji
      {"\xf4\x8f\xbf\xbf", true},      // U+10FFFF
      {"\xc3", false},                 // truncated
      {"\xc0\xaf", false},             // overlong '/'
      {"\xe0\x80\xaf", false},         // overlong
      {"\xed\xa0\x80", false},         // surrogate
      {"\xf4\x90\x80\x80", false},     // above U+10FFFF
      {"\xff", false},
      {"a\x80", false},                // lone continuation
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
  }
}

TEST(Utf8, RepairReplacesEachMaximalSubpart) {
  struct Case {
    std::string_view text;
    std::string_view repaired;
  };
  // The bytes ef bf bd are U+FFFD, the replacement character. How many appear depends on how far a
  // sequence was valid: e2 82 could still have become a character and gives one, while in ed a0 80
  // the second byte already rules that out, so each byte gives its own. The literal "a\xff" "b" is
  // split because the escape would otherwise take the b as another hex digit.
  const Case cases[] = {
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},  // valid: unchanged
      {"", ""},
      {"a\xff" "b", "a\xef\xbf\xbd" "b"},
      {"\xe2\x82x", "\xef\xbf\xbdx"},                    // a truncated sequence is one unit
      {"\xe2\x82", "\xef\xbf\xbd"},                      // ... also at the end
      {"\xf0\x9f\x98", "\xef\xbf\xbd"},
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},          // no valid lead: one per byte
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate: second byte out of range
      {"\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd"},          // lone continuations
      {"\xc3\n\n", "\xef\xbf\xbd\n\n"},                  // never swallows an ASCII byte
  };
  for (const auto& c : cases) {
    std::string repaired = platform::to_valid_utf8(c.text);
    EXPECT_EQ(repaired, c.repaired) << testing::PrintToString(c.text);
    // Whatever the damage, the repaired text must pass the validator, so the two functions have to
    // agree on what is valid.
    EXPECT_TRUE(platform::is_valid_utf8(repaired));
  }
}

}  // namespace

namespace {

TEST(FindNewline, EveryPositionAndLookalikeBytes) {
  // A line feed at each offset of two words and a tail, among bytes one bit
  // away from it and bytes with the high bit set.
  const std::string filler = "\x0b\x8a\x09\x0a\xff";  // only index 3 is '\n'
  // With words of eight bytes, 19 offsets cover both words and a tail of three, so each position
  // in a word is tried.
  for (std::size_t at = 0; at < 19; ++at) {
    std::string text(19, 'x');
    // 0x0b differs from a line feed in its lowest bit and 0x8a in its highest. A search that
    // mistook one of them would return a smaller offset than at.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = "\x0b\x8a\x09\xff\x0e"[i % 5];
    text[at] = '\n';
    EXPECT_EQ(platform::find_newline(text), at) << at;
    if (at + 1 < text.size()) {
      text[at + 1] = '\n';  // a second one never hides the first
      EXPECT_EQ(platform::find_newline(text), at) << at;
    }
  }
  EXPECT_EQ(platform::find_newline("no line feed in here at all"), std::string_view::npos);
  EXPECT_EQ(platform::find_newline(""), std::string_view::npos);
  EXPECT_EQ(platform::find_newline(filler), 3u);
}

// The line feed is consumed but not returned, and a last line without one is returned whole. An
// empty result can be a blank line, as the second call shows, so a loop should stop on text being
// empty, not on the line.
TEST(TakeLine, SplitsAndConsumes) {
  std::string_view text = "a\n\nlast";
  EXPECT_EQ(platform::take_line(text), "a");
  EXPECT_EQ(platform::take_line(text), "");
  EXPECT_EQ(platform::take_line(text), "last");
  EXPECT_TRUE(text.empty());
}

}  // namespace

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/text.h"

namespace {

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

TEST(Trim, AsciiBlanksOnBothEnds) {
  EXPECT_EQ(platform::trim(" \t\r\n x y \v\f"), "x y");
  EXPECT_EQ(platform::trim_start("  x "), "x ");
  EXPECT_EQ(platform::trim("   "), "");
}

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

}  // namespace

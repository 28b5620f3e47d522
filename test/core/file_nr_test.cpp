// /proc/sys/fs/file-nr: three numbers or none.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "fake_os.h"
#include "platform/file_nr.h"

namespace {

TEST(FileNr, ParseTable) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> allocated, unused, maximum;
  };
  // A row without figures means the whole text must be refused: two numbers, four numbers, a
  // letter or a minus sign yield nothing, not a partial record. The closing line feed is optional,
  // as "1 2 3" shows.
  const Case cases[] = {
      {"573\t0\t9223372036854775807\n", 573, 0, 9223372036854775807ull},
      {"1 2 3", 1, 2, 3},
      {"1 2\n", {}, {}, {}},
      {"1 2 3 4\n", {}, {}, {}},
      {"1 2 x\n", {}, {}, {}},
      {"-1 2 3\n", {}, {}, {}},
      {"", {}, {}, {}},
  };
  for (const Case& c : cases) {
    std::optional<platform::FileNr> f = platform::parse_file_nr(c.text);
    // `allocated` can stand for the whole row, because its three figures are set together or
    // absent together.
    ASSERT_EQ(f.has_value(), c.allocated.has_value()) << c.text;
    if (!f) continue;
    EXPECT_EQ(f->allocated, *c.allocated) << c.text;
    EXPECT_EQ(f->unused, *c.unused) << c.text;
    EXPECT_EQ(f->maximum, *c.maximum) << c.text;
  }
}

TEST(FileNr, ReadFromTheFixtureMissingAndMalformed) {
  using State = platform::Source::State;
  test::FakeOs os(test::fixture("proc-counter-families"));
  std::optional<platform::FileNr> f;
  ASSERT_TRUE(platform::read_file_nr(os, f).ok());
  EXPECT_EQ(f->allocated, 1234u);
  EXPECT_EQ(f->maximum, 9223372036854775807ull);

  test::FakeOs empty;
  // `f` still holds the fixture's figures here, so finding it empty afterwards proves that a
  // failed read clears the caller's value.
  platform::Source missing = platform::read_file_nr(empty, f);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_FALSE(f.has_value());
  test::FakeOs bad;
  bad.files["proc/sys/fs/file-nr"] = "1 2\n";
  EXPECT_EQ(platform::read_file_nr(bad, f).state, State::malformed);
}

}  // namespace

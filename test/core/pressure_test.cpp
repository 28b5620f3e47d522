// Pressure stall files: the "some" and "full" lines, each optional.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "fake_os.h"
#include "platform/pressure.h"

namespace {

// A comparable copy of one parsed line, with the total in microseconds. The defaulted operator
// compares the averages exactly, so they must parse to the same doubles as the literals in the
// table.
struct Line {
  double avg10, avg60, avg300;
  std::uint64_t total;
  bool operator==(const Line&) const = default;
};

// Keeps an absent line apart from a line of zeros, a difference the table relies on.
std::optional<Line> line_of(const std::optional<platform::PressureLine>& l) {
  if (!l) return std::nullopt;
  return Line{l->avg10, l->avg60, l->avg300, l->total_us};
}

TEST(Pressure, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    std::optional<Line> some, full;
  };
  // At least one known line is required, so a text with just an irq line fails. A known line must
  // have its four keys in the order avg10, avg60, avg300, total, with nothing after them. One bad
  // known line spoils the whole text: in the last case the good "some" line is not returned. "nan"
  // is refused, though common number parsers accept it.
  const Case cases[] = {
      {"some avg10=0.09 avg60=0.05 avg300=1.30 total=546007542\nfull avg10=0.20 avg60=0.12 avg300=0.18 total=24849499\n",
       true, Line{0.09, 0.05, 1.30, 546007542}, Line{0.20, 0.12, 0.18, 24849499}},
      // The system-wide cpu file before 5.13: no "full" line.
      {"some avg10=1.00 avg60=2.00 avg300=3.00 total=4", true, Line{1, 2, 3, 4}, std::nullopt},
      {"full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", true, std::nullopt, Line{0, 0, 0, 0}},
      // A kind of line this parser does not know is skipped.
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=5\nirq avg10=x\n\n", true, Line{0, 0, 0, 5}, std::nullopt},
      {"", false, {}, {}},
      {"irq avg10=0.00 avg60=0.00 avg300=0.00 total=1\n", false, {}, {}},
      {"some avg10=0.00 avg60=0.00 avg300=0.00\n", false, {}, {}},
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=1 extra=2\n", false, {}, {}},
      {"some avg60=0.00 avg10=0.00 avg300=0.00 total=1\n", false, {}, {}},
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=-1\n", false, {}, {}},
      {"some avg10=nan avg60=0.00 avg300=0.00 total=1\n", false, {}, {}},
      {"some avg10= avg60=0.00 avg300=0.00 total=1\n", false, {}, {}},
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=1\nfull avg10=0.00\n", false, {}, {}},
  };
  for (const Case& c : cases) {
    std::optional<platform::Pressure> p = platform::parse_pressure(c.text);
    ASSERT_EQ(p.has_value(), c.ok) << c.text;
    // The remaining checks need a value. For failing texts the some and full columns are
    // placeholders and are not compared.
    if (!p) continue;
    EXPECT_EQ(line_of(p->some), c.some) << c.text;
    EXPECT_EQ(line_of(p->full), c.full) << c.text;
  }
}

TEST(Pressure, ReadsTheThreeFilesMissingAndMalformed) {
  using State = platform::Source::State;
  struct Case {
    const char* path;
    // The 0 for cpu is the total of a "full" line that is there, not a sign that the line is
    // missing: full is dereferenced below for all three files.
    std::uint64_t some_total, full_total;
  };
  const Case cases[] = {
      {"proc/pressure/cpu", 546007542, 0},
      {"proc/pressure/io", 29031930, 24849499},
      {"proc/pressure/memory", 4000001, 2000002},
  };
  std::string text;
  std::optional<platform::Pressure> p;
  test::FakeOs os(test::fixture("proc-counter-families"));
  // This tree has no pressure files, so the three paths give ENOENT on it.
  test::FakeOs old(test::fixture("proc-counter-families-old-kernel"));
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::read_pressure(os, c.path, text, p).ok()) << c.path;
    EXPECT_EQ(p->some->total_us, c.some_total) << c.path;
    EXPECT_EQ(p->full->total_us, c.full_total) << c.path;
    // p still holds the values just read from the newer tree, so finding it empty afterwards shows
    // that a failed read resets it.
    platform::Source missing = platform::read_pressure(old, c.path, text, p);
    EXPECT_EQ(missing.state, State::unreadable) << c.path;
    EXPECT_EQ(missing.error, ENOENT) << c.path;
    EXPECT_FALSE(p.has_value()) << c.path;
    test::FakeOs bad;
    // The line has a known kind but lacks its averages, which makes the file malformed.
    bad.files[c.path] = "some total=1\n";
    EXPECT_EQ(platform::read_pressure(bad, c.path, text, p).state, State::malformed) << c.path;
  }
}

}  // namespace

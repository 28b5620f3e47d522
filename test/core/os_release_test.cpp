// os-release: every field, the shell's quoting rules, the fallback file and
// the version as a number.
#include "platform/os_release.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_os.h"

namespace {

using std::nullopt;
using text = std::optional<std::string>;

TEST(OsRelease, EveryFieldFromEitherFile) {
  struct Case {
    const char* fixture;
    // In the order of the checks below. An absent key is nullopt and a key assigned nothing is an
    // empty string: the second case expects version_codename to be "" while the first has no
    // build_id.
    text build_id, id, id_like, image_id, image_version, name, pretty_name, variant, variant_id,
        version, version_codename, version_id;
  };
  const Case cases[] = {
      {"ubuntu-22.04", nullopt, "ubuntu", "debian", nullopt, nullopt, "Ubuntu", "Ubuntu 22.04.3 LTS",
       nullopt, nullopt, "22.04.3 LTS (Jammy Jellyfish)", "jammy", "22.04"},
      // Only usr/lib/os-release: every key, quoted in double and single
      // quotes and bare with escapes.
      {"os-release-in-usr-lib", "2023-04-11", "fedora", "rhel centos", "fedora-workstation",
       "38.1.6", "Fedora Linux", "Fedora Linux 38 (Workstation \"Edition\")",
       "Workstation Edition", "workstation", "38 (Workstation Edition)", "", "38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    test::FakeOs os(test::fixture(c.fixture));
    platform::OsRelease r;
    ASSERT_TRUE(platform::read_os_release(os, r).ok());
    EXPECT_EQ(r.build_id, c.build_id);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.id_like, c.id_like);
    EXPECT_EQ(r.image_id, c.image_id);
    EXPECT_EQ(r.image_version, c.image_version);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.pretty_name, c.pretty_name);
    EXPECT_EQ(r.variant, c.variant);
    EXPECT_EQ(r.variant_id, c.variant_id);
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.version_codename, c.version_codename);
    EXPECT_EQ(r.version_id, c.version_id);
  }
}

TEST(OsRelease, NeitherFile) {
  test::FakeOs os;
  platform::OsRelease r;
  // A leftover from an earlier read. It must be gone after the failure, or a caller would take the
  // old id for the current one.
  r.id = "stale";
  platform::Source source = platform::read_os_release(os, r);
  EXPECT_EQ(source.state, platform::Source::State::unreadable);
  EXPECT_EQ(source.error, ENOENT);
  EXPECT_EQ(r.id, nullopt);
}

TEST(OsRelease, Values) {
  // Read past the C++ escapes: within double quotes a backslash is dropped before a quote, a
  // dollar sign, a backquote or another backslash, and kept before other characters such as f.
  // Quoted and bare parts that touch are joined, as in a shell. An empty value is valid, but a
  // quote left open gives nullopt.
  const std::pair<const char*, text> cases[] = {
      {"debian", "debian"},
      {"\"Debian GNU/Linux\"", "Debian GNU/Linux"},
      {"'single \"quoted\"'", "single \"quoted\""},
      {"\"a \\\"b\\\" \\$c \\`d\\` \\\\e \\f\"", "a \"b\" $c `d` \\e \\f"},
      {"bare\\ word", "bare word"},
      {"debian # a comment", "debian"},
      {"  padded  ", "padded"},
      {"mixed\"quoted part\"'and more'", "mixedquoted partand more"},
      {"", ""},
      {"\"\"", ""},
      {"\"unterminated", nullopt},
      {"'unterminated", nullopt},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(platform::parse_os_release_value(value), expected) << value;
  }
}

TEST(OsRelease, LinesAndMalformedValues) {
  platform::OsRelease r;
  // Comments, blank lines and lines without an equals sign are passed over and the text still
  // counts as good. ID=first ends in a carriage return and is then replaced by ID=last, as the
  // later assignment wins. NAME_X must not be taken for NAME, so keys are matched whole.
  EXPECT_TRUE(platform::parse_os_release("# ID=commented\n\nnot an assignment\nID=first\r\n"
                                         "ID=last\nNAME_X=other key\n",
                                         r)
                  .ok());
  EXPECT_EQ(r.id, "last");
  EXPECT_EQ(r.name, nullopt);
  // A value that does not parse leaves its field absent and the text
  // malformed; the other fields are kept.
  platform::Source source = platform::parse_os_release("NAME=\"open\nID=arch\n", r);
  EXPECT_EQ(source.state, platform::Source::State::malformed);
  EXPECT_EQ(r.name, nullopt);
  // r came in holding "last" from the first parse, so "arch" shows that reading went on beyond the
  // bad NAME line.
  EXPECT_EQ(r.id, "arch");
}

TEST(OsRelease, VersionAsANumber) {
  // The number is the leading digits with at most one fraction, and the rest is ignored: 3.17.2
  // stops at the second dot and gives 3.17, and 2023.1-beta gives 2023.1. The text must start with
  // a digit, which rules out ".5" and "-1".
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"12", 12.0},        {"22.04", 22.04},   {"3.17.2", 3.17}, {"7.", 7.0},
      {"2023.1-beta", 2023.1}, {"rolling", nullopt}, {"", nullopt}, {".5", nullopt},
      {"-1", nullopt},
  };
  for (const auto& [id, number] : cases) {
    // Compared exactly, with no tolerance, so the conversion has to give the same double as the
    // literal in the table.
    EXPECT_EQ(platform::os_version_number(id), number) << id;
  }
}

}  // namespace

// The /proc/sys files of one number (entropy, connection tracking).
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "fake_os.h"
#include "platform/sysctl_value.h"

namespace {

// The whole text must be one decimal number, with blanks allowed around it. A second number, a
// sign or a 0x prefix gives no value, which {} stands for here; a plain 0 is a real value.
TEST(SysctlValue, ParseTable) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {"256\n", 256}, {" 4096 \n", 4096}, {"0", 0},     {"", {}},
      {"\n", {}},     {"1 2\n", {}},      {"-1\n", {}}, {"0x10\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::parse_sysctl_value(c.text), c.value) << c.text;
}

TEST(SysctlValue, ReadFromTheFixtureMissingAndMalformed) {
  using State = platform::Source::State;
  test::FakeOs os(test::fixture("proc-counter-families"));
  struct Case {
    const char* path;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"proc/sys/kernel/random/entropy_avail", 3456},
      {"proc/sys/kernel/random/poolsize", 4096},
      {"proc/sys/net/netfilter/nf_conntrack_count", 17},
      {"proc/sys/net/netfilter/nf_conntrack_max", 262144},
  };
  std::string text;
  for (const Case& c : cases) {
    std::optional<std::uint64_t> value;
    ASSERT_TRUE(platform::read_sysctl_value(os, c.path, text, value).ok()) << c.path;
    EXPECT_EQ(value, c.value) << c.path;

    // A fake machine without this file: the read fails with ENOENT, which is reported as
    // unreadable and not as malformed.
    test::FakeOs empty;
    platform::Source missing = platform::read_sysctl_value(empty, c.path, text, value);
    EXPECT_EQ(missing.state, State::unreadable) << c.path;
    EXPECT_EQ(missing.error, ENOENT) << c.path;
    // value still held the fixture's number before this call, for instance 3456, so a failed read
    // has to clear it.
    EXPECT_FALSE(value.has_value()) << c.path;

    test::FakeOs bad;
    bad.files[c.path] = "many\n";
    // The file can be read but its text is no number, hence malformed.
    EXPECT_EQ(platform::read_sysctl_value(bad, c.path, text, value).state, State::malformed) << c.path;
    EXPECT_FALSE(value.has_value()) << c.path;
  }

}

}  // namespace

// SELinux: on when its file system answers; the current and the configured
// mode.
#include "platform/selinux.h"

#include <gtest/gtest.h>

#include <optional>

#include "fake_os.h"

namespace {

using std::nullopt;

// Whether SELinux counts as enabled rests on sys/fs/selinux/enforce alone: a configuration that
// says enforcing leaves both modes unset when that file is absent or holds no number. Once
// enabled, a missing or disabled configuration gives -1, so nullopt stays reserved for machines
// where SELinux is off.
TEST(Selinux, StateOfEachMachine) {
  struct Case {
    const char* what;
    const char* fixture;
    std::optional<std::string> enforce, config;  // overlays, when set
    bool enabled;
    std::optional<int> current, configured;
  };
  const Case cases[] = {
      {"enforcing now, permissive at boot", "selinux-enforcing-configured-permissive", nullopt,
       nullopt, true, 1, 0},
      {"permissive now, no configuration file", "empty", "0\n", nullopt, true, 0, -1},
      {"enforcing, configured disabled", "empty", "1", "SELINUX=disabled\n", true, 1, -1},
      {"quoted configuration", "empty", "1", "SELINUX=\"enforcing\"\n", true, 1, 1},
      {"no SELinux file system", "empty", nullopt, "SELINUX=enforcing\n", false, nullopt, nullopt},
      {"enforce file unreadable as a mode", "empty", "x\n", "SELINUX=enforcing\n", false, nullopt,
       nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os(test::fixture(c.fixture));
    // An overlay is written only when the case sets one. The first case sets neither and so takes
    // both files from its fixture.
    if (c.enforce) os.files["sys/fs/selinux/enforce"] = *c.enforce;
    if (c.config) os.files["etc/selinux/config"] = *c.config;
    platform::SelinuxState s = platform::read_selinux(os);
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.current_mode, c.current);
    EXPECT_EQ(s.config_mode, c.configured);
  }
}

// A later SELINUX= line overrides an earlier one, so enforcing followed by permissive gives 0. The
// key must match whole, which keeps SELINUXTYPE out, and -1 stands for disabled, unknown words and
// no setting alike.
TEST(Selinux, ConfiguredMode) {
  const std::pair<const char*, int> cases[] = {
      {"SELINUX=enforcing\n", 1},
      {"SELINUX=permissive\n", 0},
      {"SELINUX=disabled\n", -1},
      {"SELINUX=bogus\n", -1},
      {"# SELINUX=enforcing\n", -1},
      {"SELINUXTYPE=targeted\n", -1},
      {"SELINUX=enforcing\nSELINUX=permissive\n", 0},
      {"  SELINUX=enforcing  \n", 1},
      {"SELINUX='permissive'\n", 0},
      {"", -1},
  };
  for (const auto& [text, mode] : cases) {
    EXPECT_EQ(platform::parse_selinux_config_mode(text), mode) << text;
  }
}

}  // namespace

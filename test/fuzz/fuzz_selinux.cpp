// SELinux: a mode from enforce only for "0" or "1"; the configured mode one
// of the three, enforcing or permissive only where the text names it.
#include "fuzz.h"
#include "platform/selinux.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::string_view trimmed = platform::trim(input);
  std::optional<int> enforce = platform::parse_selinux_enforce(input);
  check(enforce.has_value() == (trimmed == "0" || trimmed == "1"));
  int mode = platform::parse_selinux_config_mode(input);
  check(mode >= -1 && mode <= 1);
  if (mode == 1) check(input.find("SELINUX=") != std::string_view::npos && input.find("enforcing") != std::string_view::npos);
  if (mode == 0) check(input.find("permissive") != std::string_view::npos);
}

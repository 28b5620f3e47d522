// SELinux: whether it is on (its file system sys/fs/selinux answers), the
// mode it enforces now (sys/fs/selinux/enforce) and the mode the
// configuration asks for at boot (SELINUX= of etc/selinux/config).
#pragma once

#include <optional>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The modes as numbers: enforcing 1, permissive 0, disabled -1.
struct SelinuxState {
  bool enabled = false;
  std::optional<int> current_mode;  // only when enabled
  std::optional<int> config_mode;   // only when enabled
};

// The text of sys/fs/selinux/enforce: "1" enforcing, "0" permissive.
std::optional<int> parse_selinux_enforce(std::string_view text);

// The mode SELINUX= of the configuration's text names: "enforcing" 1,
// "permissive" 0, anything else, or no such line, -1 (disabled). The last
// such line counts; the value may be quoted.
int parse_selinux_config_mode(std::string_view text);

// Enabled when sys/fs/selinux/enforce reads as a mode; then the modes. A
// missing configuration file is the disabled mode.
SelinuxState read_selinux(const Os& os);

}  // namespace platform

/*
 * Combines the running SELinux mode with the configured one. The enforce file decides: unless it
 * holds 0 or 1, the state is returned with its defaults and the config file is not read.
 */
#include "platform/selinux.h"

#include <string>

#include "platform/text.h"

namespace platform {

std::optional<int> parse_selinux_enforce(std::string_view text) {
  std::string_view word = trim(text);
  if (word == "1") return 1;
  if (word == "0") return 0;
  return std::nullopt;
}

int parse_selinux_config_mode(std::string_view text) {
  int mode = -1;
  while (!text.empty()) {
    std::string_view line = trim(take_line(text));
    if (!line.starts_with("SELINUX=")) continue;
    std::string_view value = trim(line.substr(8));
    // A lone quote is its own front and back; without the size test, size() - 2 would wrap around.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // A later SELINUX= line replaces an earlier one, even when its value is unknown and gives -1.
    mode = value == "enforcing" ? 1 : value == "permissive" ? 0 : -1;
  }
  return mode;
}

SelinuxState read_selinux(const Os& os) {
  SelinuxState state;
  std::string text;
  if (!os.read_file("sys/fs/selinux/enforce", text)) return state;
  std::optional<int> current = parse_selinux_enforce(text);
  if (!current) return state;
  state.enabled = true;
  state.current_mode = current;
  state.config_mode = os.read_file("etc/selinux/config", text) ? parse_selinux_config_mode(text) : -1;
  return state;
}

}  // namespace platform

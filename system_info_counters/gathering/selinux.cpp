/*
 * Copies the platform's SELinux state into the record, widening each int mode to double; an absent
 * mode stays absent, not 0.
 */
#include "selinux.h"

#include "platform/selinux.h"

namespace system_info_counters {

SelinuxCounters read_selinux(Reading& r) {
  platform::SelinuxState s = platform::read_selinux(r.os);
  auto d = [](const std::optional<int>& n) {
    return n ? std::optional<double>(*n) : std::nullopt;
  };
  return SelinuxCounters{.enabled = s.enabled, .configMode = d(s.config_mode), .currentMode = d(s.current_mode)};
}

}  // namespace system_info_counters

// The selinux group: whether SELinux is on (sys/fs/selinux answers) and,
// when it is, the mode it enforces now and the one its configuration
// (etc/selinux/config) asks for at boot: 1 enforcing, 0 permissive, -1
// disabled.
#pragma once

#include <optional>
#include <tuple>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct SelinuxCounters {
  bool enabled = false;
  std::optional<double> configMode, currentMode;

  using CountersRecord = void;
  static constexpr auto fields() {
    using S = SelinuxCounters;
    return std::tuple{field("enabled", &S::enabled), field("configMode", &S::configMode),
                      field("currentMode", &S::currentMode)};
  }
};

SelinuxCounters read_selinux(Reading& r);

}  // namespace system_info_counters

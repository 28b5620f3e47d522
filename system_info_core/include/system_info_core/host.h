// The machine's name, operating system, architecture and boot instant.
#pragma once

#include <cstdint>
#include <string>

#include "platform/datetime.h"
#include "platform/os.h"

namespace system_info_core::host {

struct HostInfo {
  std::string hostName;   // the kernel's host name, or "Unknown"
  std::string osName;     // from the release files, or "Unknown"
  std::string osVersion;  // from the release files, or "Unknown"
  std::string osType;     // always "linux"
  std::string arch;       // uname's machine, or "x86_64"
  platform::DateTime bootTime;  // UTC, whole seconds
  std::uint64_t uptime = 0;     // seconds since boot

  // Reads the live machine.
  static HostInfo default_();
  // A boot time outside the calendar (far beyond any real one) ends the
  // process with "Invalid boot time timestamp".
  static HostInfo default_(const platform::Os& os);
};

}  // namespace system_info_core::host

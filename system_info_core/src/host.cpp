#include "system_info_core/host.h"

#include <optional>

#include "platform/fatal.h"
#include "platform/host.h"
#include "platform/release.h"
#include "platform/stat.h"
#include "platform/uptime.h"

namespace system_info_core::host {
namespace {

// The record needs text for these, so a name or version that cannot be had
// reads as this rather than as an empty string a caller might print blank.
constexpr const char* kUnknown = "Unknown";

platform::DateTime boot_instant(std::uint64_t seconds) {
  // Taken as signed, as the kernel's time_t is: a count with the top bit set
  // is an instant before 1970.
  std::optional<platform::DateTime> t = platform::from_unix_seconds(static_cast<std::int64_t>(seconds));
  if (!t) platform::fatal("Invalid boot time timestamp");
  return *t;
}

}  // namespace

HostInfo HostInfo::default_(const platform::Os& os) {
  using platform::ReleaseSelector;
  platform::ReleaseFiles release(os, "etc/lsb-release");
  HostInfo info;
  info.hostName = platform::host_name(os).value_or(kUnknown);
  info.osName = release.field(ReleaseSelector::name).value_or(kUnknown);
  info.arch = platform::architecture(os).value_or("x86_64");
  info.osVersion = release.field(ReleaseSelector::version).value_or(kUnknown);
  info.osType = "linux";
  info.bootTime = boot_instant(platform::boot_time(os));
  info.uptime = platform::uptime(os);
  return info;
}

HostInfo HostInfo::default_() { return default_(platform::live_os()); }

}  // namespace system_info_core::host

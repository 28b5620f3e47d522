// The host group: uname(2), /proc/uptime and the wall clock.
#include <cerrno>
#include <cstring>
#include <string>

#include "counters.h"
#include "platform/uptime.h"

namespace system_info_counters {
namespace {

// A uname field: its text up to the first zero byte, at most the field.
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

HostCounters read_host(const platform::Os& os, Failures& failures) {
  HostCounters h;
  struct utsname u {};
  if (os.uname(&u) != 0) {
    failures.note_call("uname", errno);
  } else {
    h.sysname = field_text(u.sysname);
    h.nodename = field_text(u.nodename);
    h.release = field_text(u.release);
    h.version = field_text(u.version);
    h.machine = field_text(u.machine);
    h.domainname = field_text(u.domainname);
  }
  std::string text;
  if (!os.read_file("proc/uptime", text)) {
    failures.note("proc/uptime", platform::Source::unreadable_now());
  } else {
    h.uptimeSeconds = platform::parse_uptime_seconds(text);
    if (!h.uptimeSeconds) failures.note("proc/uptime", platform::Source::malformed_text());
  }
  struct timespec now {};
  if (os.clock_gettime(CLOCK_REALTIME, &now) == 0) {
    h.time = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  } else {
    failures.note_call("clock_gettime", errno);
  }
  return h;
}

HostCounters read_host(Reading& r) { return read_host(r.os, r.failures); }

}  // namespace system_info_counters

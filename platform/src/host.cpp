#include "platform/host.h"

#include <limits.h>
#include <unistd.h>

#include "platform/text.h"

namespace platform {
namespace {

constexpr long kMaxHostNameLimit = 4096;

}  // namespace

std::optional<std::string> host_name(const Os& os) {
  long limit = os.sysconf(_SC_HOST_NAME_MAX);
  if (limit < 0) limit = HOST_NAME_MAX;
  // Linux fixes the limit at 64; a page bounds the buffer whatever sysconf
  // claims, so a wild answer cannot make the allocation fail.
  if (limit > kMaxHostNameLimit) limit = kMaxHostNameLimit;
  // The limit counts the name without its terminator, and the C library
  // fails rather than truncate when the terminator does not fit: a buffer of
  // exactly `limit` bytes would lose every name of the full length.
  std::string name(static_cast<std::size_t>(limit) + 1, '\0');
  if (os.gethostname(name.data(), name.size()) != 0) return std::nullopt;
  if (std::size_t end = name.find('\0'); end != std::string::npos) name.resize(end);
  if (!is_valid_utf8(name)) return std::nullopt;
  return name;
}

std::optional<std::string> architecture(const Os& os) {
  struct utsname system {};
  if (os.uname(&system) != 0) return std::nullopt;
  std::string_view machine(system.machine, sizeof system.machine);
  machine = machine.substr(0, machine.find('\0'));
  if (!is_valid_utf8(machine)) return std::nullopt;
  return std::string(machine);
}

}  // namespace platform

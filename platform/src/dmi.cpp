#include "platform/dmi.h"

#include <cerrno>

#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {

std::string_view parse_dmi_value(std::string_view text) { return trim(text); }

Source read_dmi(const Os& os, std::optional<Dmi>& out) {
  out.reset();
  Dir dir = os.open_dir("sys/class/dmi/id");
  if (!dir.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  Dmi dmi;
  FirstFailure failure;
  std::string text;
  for (std::size_t i = 0; i < kDmiAttributes.size(); ++i) {
    if (os.read_file_at(dir, kDmiAttributes[i], text)) {
      std::string_view value = parse_dmi_value(text);
      dmi.values[i].emplace(value.data(), value.size());
    } else if (errno != ENOENT && errno != EACCES && errno != EPERM) {
      // A file left out of this kernel, or one for root only, has no value
      // to report; any other failure is the source's.
      failure.unreadable();
    }
  }
  out = std::move(dmi);
  return failure.source;
}

}  // namespace platform

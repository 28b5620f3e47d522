#include "platform/cpufreq.h"

#include <charconv>
#include <string>

#include "platform/cpuinfo.h"
#include "platform/text.h"

namespace platform {

std::uint64_t read_frequency(const Os& os, std::size_t position,
                             std::optional<std::string_view> cpuinfo) {
  char digits[20];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, position);
  std::string path = "sys/devices/system/cpu/cpu";
  path.append(digits, ec == std::errc{} ? end : digits);
  path.append("/cpufreq/scaling_cur_freq");

  std::string text;
  if (os.read_file(path, text)) {
    std::string_view value = trim(text);
    if (std::optional<std::uint64_t> khz = parse_u64(value.substr(0, value.find('\n')))) {
      return *khz / 1000;
    }
  }
  // No cpufreq driver (virtual machines, many boards): the kernel's own
  // figure in /proc/cpuinfo, which is the same line for every processor.
  if (cpuinfo) {
    if (std::optional<std::uint64_t> mhz = parse_cpuinfo_mhz(*cpuinfo)) return *mhz;
  }
  return 0;
}

}  // namespace platform

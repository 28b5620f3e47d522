// A process's `status` file: the thread group only from a "Tgid:" line,
// and the number written there.
#include <string>

#include "fuzz.h"
#include "platform/pid_status.h"

void fuzz::one_input(std::string_view input) {
  std::optional<std::uint32_t> tgid = platform::parse_tgid(input);
  if (!tgid) return;
  check(input.find("Tgid:") != std::string_view::npos);
  check(input.find(std::to_string(*tgid)) != std::string_view::npos);
}

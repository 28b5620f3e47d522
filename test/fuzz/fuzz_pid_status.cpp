// A process's `status` file: the thread group only from a "Tgid:" line,
// and the number written there; a memory figure only from its line, in kB.
#include <string>

#include "fuzz.h"
#include "platform/pid_status.h"

void fuzz::one_input(std::string_view input) {
  if (std::optional<std::uint64_t> kb = platform::parse_status_kb(input, "VmData")) {
    check(input.find("VmData:") != std::string_view::npos);
    check(input.find(" kB") != std::string_view::npos);
  }
  std::optional<std::uint32_t> tgid = platform::parse_tgid(input);
  if (!tgid) return;
  check(input.find("Tgid:") != std::string_view::npos);
  check(input.find(std::to_string(*tgid)) != std::string_view::npos);
}

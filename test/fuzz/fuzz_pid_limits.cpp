// /proc/<pid>/limits: a soft limit only from a line of the name asked for.
#include "fuzz.h"
#include "platform/pid_limits.h"

void fuzz::one_input(std::string_view input) {
  std::optional<platform::Limit> limit = platform::parse_soft_limit(input, "Max open files");
  check(!limit || input.find("Max open files ") != std::string_view::npos);
  check(!limit || !limit->unlimited || input.find("unlimited") != std::string_view::npos);
}

// A process's `io` file: a counter only from a line that names it.
#include "fuzz.h"
#include "platform/pid_io.h"

void fuzz::one_input(std::string_view input) {
  platform::IoCounters c = platform::parse_pid_io(input);
  check(!c.read_bytes || input.find("read_bytes: ") != std::string_view::npos);
  check(!c.write_bytes || input.find("write_bytes: ") != std::string_view::npos);
}

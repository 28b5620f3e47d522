// /proc/cpuinfo: the brand is a piece of one line of the text or the name
// of a known design, the clock a reading of some line, and the physical
// cores come only from "cpu cores" lines. The input's first byte picks the
// processor whose brand is looked up.
#include "fuzz.h"
#include "platform/cpuinfo.h"

void fuzz::one_input(std::string_view input) {
  std::uint64_t index = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 8;
  std::string brand = platform::parse_brand(input, index);
  check(brand.find('\n') == std::string::npos);
  if (input.find(brand) == std::string_view::npos) {
    // A design's name from the table: short, printable ASCII.
    check(brand.size() <= 32);
    for (char c : brand) check(c >= ' ' && c <= '~');
  }
  if (platform::parse_cpuinfo_mhz(input)) {
    check(input.find(':') != std::string_view::npos);
  }
  if (input.find("cpu cores") == std::string_view::npos) {
    check(platform::parse_physical_cores(input) == 0);
  }
}

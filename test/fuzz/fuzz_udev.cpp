// A record of udev's database: every property read has a key without "="
// and stands in the text as an "E:" line of that key and value.
#include <string>
#include <vector>

#include "fuzz.h"
#include "platform/udev.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::UdevProperty> properties;
  platform::parse_udev_properties(input, properties);
  for (const auto& [key, value] : properties) {
    check(!key.empty());
    check(key.find('=') == std::string_view::npos);
    check(value.find('\n') == std::string_view::npos);
    check(input.find("E:" + std::string(key) + "=" + std::string(value)) != std::string_view::npos);
  }
}

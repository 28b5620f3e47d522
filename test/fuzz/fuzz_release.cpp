// A field of a release file under each of the keys looked up (the input's
// first byte picks one, the rest is the file): the value is valid UTF-8
// without quotes or line breaks, and shorter than the file.
#include <string>

#include "fuzz.h"
#include "platform/release.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  static constexpr std::string_view kKeys[] = {"NAME=", "VERSION_ID=", "ID=", "DISTRIB_ID=",
                                               "DISTRIB_RELEASE="};
  std::string_view key = kKeys[input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 5];
  std::string_view text = input.substr(input.empty() ? 0 : 1);
  std::optional<std::string> value = platform::parse_release_field(text, key);
  if (!value) return;
  check(platform::is_valid_utf8(text) && platform::is_valid_utf8(*value));
  check(value->find('"') == std::string::npos && value->find('\n') == std::string::npos);
  check(value->size() + key.size() <= text.size());
  check(text.starts_with(key) || text.find("\n" + std::string(key)) != std::string_view::npos);
}

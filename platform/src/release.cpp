/*
 * Looks up one field in the os-release text and, if that gives no value, in a second file whose
 * path the constructor receives. A selector becomes one key for each file, and the first line that
 * begins with the key supplies the value. Each file is read at most once per object, when a lookup
 * first needs it, and its text or its failure is kept for later lookups.
 */
#include "platform/release.h"

#include <utility>

#include "platform/text.h"

namespace platform {
namespace {

// Lines of `text`, split at '\n', with a '\r' before the '\n' dropped; a last
// line without '\n' is given as it stands.
template <typename Visit>
void for_each_line(std::string_view text, Visit&& visit) {
  while (!text.empty()) {
    std::size_t eol = find_newline(text);
    std::string_view line = text.substr(0, eol);
    if (eol == std::string_view::npos) {
      text = {};
    } else {
      text.remove_prefix(eol + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    if (visit(line)) return;
  }
}

struct ReleaseKeys {
  std::string_view os_release;
  std::string_view fallback;  // empty: the fallback file has no such field
};

constexpr ReleaseKeys keys_of(ReleaseSelector selector) {
  switch (selector) {
    case ReleaseSelector::name:
      return {"NAME=", "DISTRIB_ID="};
    case ReleaseSelector::version:
      return {"VERSION_ID=", "DISTRIB_RELEASE="};
    case ReleaseSelector::distribution_id:
      return {"ID=", {}};
  }
  return {};
}

}  // namespace

std::optional<std::string> parse_release_field(std::string_view text, std::string_view key) {
  if (!is_valid_utf8(text)) return std::nullopt;
  std::optional<std::string> value;
  for_each_line(text, [&](std::string_view line) {
    // The key must start the line, so "ID=" does not match "VERSION_ID=12".
    if (!line.starts_with(key)) return false;
    line.remove_prefix(key.size());
    // Created before any character is copied, so "NAME=" gives an empty string, which counts as
    // found and stops the fallback.
    std::string& out = value.emplace();
    out.reserve(line.size());
    for (char c : line) {
      if (c != '"') out.push_back(c);
    }
    return true;
  });
  return value;
}

ReleaseFiles::ReleaseFiles(const Os& os, std::string fallback_path)
    : os_(os), fallback_path_(std::move(fallback_path)) {}

const std::string* ReleaseFiles::text_of(File& file, std::string_view path) const {
  if (!file.read) {
    // Set before the outcome is known, so a failed read is not tried again.
    file.read = true;
    file.readable = os_.read_file(path, file.text);
  }
  return file.readable ? &file.text : nullptr;
}

std::optional<std::string> ReleaseFiles::field(ReleaseSelector selector) const {
  ReleaseKeys keys = keys_of(selector);
  if (const std::string* text = text_of(os_release_, "etc/os-release")) {
    if (auto value = parse_release_field(*text, keys.os_release)) return value;
  }
  // An empty key would match the first line of the fallback file.
  if (keys.fallback.empty()) return std::nullopt;
  if (const std::string* text = text_of(fallback_, fallback_path_)) {
    return parse_release_field(*text, keys.fallback);
  }
  return std::nullopt;
}

}  // namespace platform

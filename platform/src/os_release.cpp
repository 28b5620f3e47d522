/*
 * Reads the system's os-release file into the optional fields of OsRelease. Each line is split at
 * its first '=', the key is looked up in a table of member pointers, and the value is unquoted
 * much as a shell would do it. A value that cannot be unquoted turns the Source malformed, but the
 * other keys are still filled in. Apart from that path, a version text can be turned into a
 * number.
 */
#include "platform/os_release.h"

#include <array>
#include <cerrno>
#include <utility>

#include "platform/text.h"

namespace platform {
namespace {

using Field = std::optional<std::string> OsRelease::*;

// A line with a key not listed here is passed over without a look at its value.
constexpr std::array<std::pair<std::string_view, Field>, 12> kKeys{{
    {"BUILD_ID", &OsRelease::build_id},
    {"ID", &OsRelease::id},
    {"ID_LIKE", &OsRelease::id_like},
    {"IMAGE_ID", &OsRelease::image_id},
    {"IMAGE_VERSION", &OsRelease::image_version},
    {"NAME", &OsRelease::name},
    {"PRETTY_NAME", &OsRelease::pretty_name},
    {"VARIANT", &OsRelease::variant},
    {"VARIANT_ID", &OsRelease::variant_id},
    {"VERSION", &OsRelease::version},
    {"VERSION_CODENAME", &OsRelease::version_codename},
    {"VERSION_ID", &OsRelease::version_id},
}};

}  // namespace

// Quoted and bare pieces that touch are joined, so a"b c"'d' gives ab cd. An unclosed quote gives
// nothing, while an empty value gives an empty string.
std::optional<std::string> parse_os_release_value(std::string_view value) {
  value = trim(value);
  std::string out;
  std::size_t i = 0;
  while (i < value.size()) {
    char c = value[i];
    if (c == '"') {
      for (++i;; ++i) {
        if (i >= value.size()) return std::nullopt;
        if (value[i] == '"') break;
        // Inside double quotes '\' escapes only these; before any other
        // character it stays.
        if (value[i] == '\\' && i + 1 < value.size() &&
            std::string_view("\"\\$`").find(value[i + 1]) != std::string_view::npos) {
          // Steps onto the escaped character, so that it is added below and an escaped quote does
          // not end the piece.
          ++i;
        }
        out += value[i];
      }
      ++i;
    } else if (c == '\'') {
      // Single quotes know no escapes: a backslash between them is plain text.
      std::size_t end = value.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      out.append(value.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (is_space(c)) {
      break;  // what follows a blank is not part of the value
    } else {
      if (c == '\\' && i + 1 < value.size()) ++i;
      out += value[i];
      ++i;
    }
  }
  return out;
}

Source parse_os_release(std::string_view text, OsRelease& out) {
  out = OsRelease{};
  Source source = Source::read_ok();
  while (!text.empty()) {
    std::string_view line = trim(take_line(text));
    if (line.empty() || line.front() == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq);
    for (const auto& [name, field] : kKeys) {
      if (key != name) continue;
      // A repeated key ends with its last good value, since a bad one leaves the field as it was.
      if (std::optional<std::string> value = parse_os_release_value(line.substr(eq + 1))) {
        out.*field = std::move(*value);
      } else {
        source = Source::malformed_text();
      }
    }
  }
  return source;
}

// Uses the leading digits and at most one dotted part: 22.04.1 is read as 22.04, and a text that
// does not start with a digit gives nothing. As a number, 22.10 equals 22.1.
std::optional<double> os_version_number(std::string_view version_id) {
  std::size_t end = 0;
  while (end < version_id.size() && version_id[end] >= '0' && version_id[end] <= '9') ++end;
  if (end == 0) return std::nullopt;
  if (end < version_id.size() && version_id[end] == '.') {
    ++end;
    while (end < version_id.size() && version_id[end] >= '0' && version_id[end] <= '9') ++end;
  }
  return parse_double(version_id.substr(0, end));
}

Source read_os_release(const Os& os, OsRelease& out) {
  out = OsRelease{};
  std::string text;
  // The second path is tried only when the first cannot be read, not when its text is malformed.
  if (!os.read_file("etc/os-release", text) && !os.read_file("usr/lib/os-release", text)) {
    return Source::unreadable_now();
  }
  return parse_os_release(text, out);
}

}  // namespace platform

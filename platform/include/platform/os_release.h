// etc/os-release (else usr/lib/os-release): the operating system's
// identification, every field the os collector shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The fields by their keys; a key the file lacks is absent.
struct OsRelease {
  std::optional<std::string> build_id;          // BUILD_ID
  std::optional<std::string> id;                // ID
  std::optional<std::string> id_like;           // ID_LIKE
  std::optional<std::string> image_id;          // IMAGE_ID
  std::optional<std::string> image_version;     // IMAGE_VERSION
  std::optional<std::string> name;              // NAME
  std::optional<std::string> pretty_name;       // PRETTY_NAME
  std::optional<std::string> variant;           // VARIANT
  std::optional<std::string> variant_id;        // VARIANT_ID
  std::optional<std::string> version;           // VERSION
  std::optional<std::string> version_codename;  // VERSION_CODENAME
  std::optional<std::string> version_id;        // VERSION_ID
};

// The value of one assignment's right-hand side, as a shell reads it (the
// file's format): a value in double quotes with '\' escaping the next
// character, in single quotes as written, or bare up to the first blank,
// with '\' escaping the next character. Nothing for an unterminated quote.
std::optional<std::string> parse_os_release_value(std::string_view value);

// Parses the lines KEY=VALUE of the file; blank lines, comments ('#') and
// lines that are not assignments are skipped, and of a key given twice the
// last counts. Malformed when a value of a key it keeps does not parse.
Source parse_os_release(std::string_view text, OsRelease& out);

// The value of VERSION_ID as a number: its leading digits, then '.' and the
// digits after it ("22.04" is 22.04, "3.17.2" is 3.17, "12" is 12). Nothing
// when it does not begin with a digit.
std::optional<double> os_version_number(std::string_view version_id);

// Reads etc/os-release, else usr/lib/os-release, into `out` (replaced).
// Unreadable, errno of the last file, when neither can be read.
Source read_os_release(const Os& os, OsRelease& out);

}  // namespace platform

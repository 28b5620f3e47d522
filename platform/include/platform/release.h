// The operating system's release files: /etc/os-release and a fallback
// such as /etc/lsb-release.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// Which field of the release files to look up.
enum class ReleaseSelector { name, version, distribution_id };

// The value of the first line of a release file that begins with `key`
// (exactly, at the very start of the line), for example "NAME=". Lines end at
// '\n', and a '\r' before the '\n' is dropped. The value is the rest of the
// line with every '"' removed; nothing is trimmed and single quotes stay.
// Nothing when the text is not valid UTF-8 or no line begins with the key.
std::optional<std::string> parse_release_field(std::string_view text, std::string_view key);

// The operating-system release fields. A field comes from etc/os-release
// ("NAME=", "VERSION_ID=", "ID="); when that file is unreadable, not UTF-8 or
// lacks the line, from the fallback file ("DISTRIB_ID=", "DISTRIB_RELEASE=",
// and no key for the distribution identifier). Each file is read at most once
// however many fields are asked for, and the fallback only when needed.
// Not for sharing between threads.
class ReleaseFiles {
 public:
  // `fallback_path` is relative to the root of `os`, like "etc/lsb-release".
  ReleaseFiles(const Os& os, std::string fallback_path);

  std::optional<std::string> field(ReleaseSelector selector) const;

 private:
  struct File {
    bool read = false;
    bool readable = false;
    std::string text;
  };
  const std::string* text_of(File& file, std::string_view path) const;

  const Os& os_;
  std::string fallback_path_;
  mutable File os_release_;
  mutable File fallback_;
};

}  // namespace platform

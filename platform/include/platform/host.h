// The machine's identity and its boot instant: host name, operating-system
// release fields, architecture, boot time and uptime.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The kernel's host name (not /etc/hostname), from gethostname into a buffer
// one byte longer than sysconf(_SC_HOST_NAME_MAX) (64 when sysconf fails, at
// most 4096), so that a name of the full length still has room for its
// terminator. The text runs to the first zero byte. Nothing when the call
// fails or the name is not valid UTF-8.
std::optional<std::string> host_name(const Os& os);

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

// The machine field of uname: the text to its first zero byte, at most the
// field's 65 bytes. Nothing when uname fails or the text is not valid UTF-8.
std::optional<std::string> architecture(const Os& os);

// The boot time from the text of /proc/stat: the first line beginning with
// "btime", split at blanks with empty pieces skipped; the second piece is
// folded as decimal digits (value * 10 + c - '0', unsigned 64-bit, wrapping,
// without validation). 0 when the line has no second piece; nothing when no
// line begins with "btime".
std::optional<std::uint64_t> parse_btime(std::string_view text);

// Seconds since the Unix epoch at which the machine booted: /proc/stat's
// btime; without it, the wall clock's whole seconds less the whole seconds of
// CLOCK_BOOTTIME. 0 when a clock cannot be read or the boot clock is ahead of
// the wall clock.
std::uint64_t boot_time(const Os& os);

// The whole seconds of /proc/uptime: the text before the first '.' as an
// unsigned decimal (one leading '+' allowed). Nothing when that is not a
// number.
std::optional<std::uint64_t> parse_uptime(std::string_view text);

// Whole seconds since boot: /proc/uptime, else the uptime of sysinfo, else 0
// (the call fails or its value is not positive).
std::uint64_t uptime(const Os& os);

}  // namespace platform

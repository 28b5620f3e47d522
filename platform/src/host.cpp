#include "platform/host.h"

#include <limits.h>
#include <unistd.h>

#include <utility>

#include "platform/text.h"

namespace platform {
namespace {

constexpr long kMaxHostNameLimit = 4096;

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

std::optional<std::string> host_name(const Os& os) {
  long limit = os.sysconf(_SC_HOST_NAME_MAX);
  if (limit < 0) limit = HOST_NAME_MAX;
  // Linux fixes the limit at 64; a page bounds the buffer whatever sysconf
  // claims, so a wild answer cannot make the allocation fail.
  if (limit > kMaxHostNameLimit) limit = kMaxHostNameLimit;
  // The limit counts the name without its terminator, and the C library
  // fails rather than truncate when the terminator does not fit: a buffer of
  // exactly `limit` bytes would lose every name of the full length.
  std::string name(static_cast<std::size_t>(limit) + 1, '\0');
  if (os.gethostname(name.data(), name.size()) != 0) return std::nullopt;
  if (std::size_t end = name.find('\0'); end != std::string::npos) name.resize(end);
  if (!is_valid_utf8(name)) return std::nullopt;
  return name;
}

std::optional<std::string> parse_release_field(std::string_view text, std::string_view key) {
  if (!is_valid_utf8(text)) return std::nullopt;
  std::optional<std::string> value;
  for_each_line(text, [&](std::string_view line) {
    if (!line.starts_with(key)) return false;
    line.remove_prefix(key.size());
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
  if (keys.fallback.empty()) return std::nullopt;
  if (const std::string* text = text_of(fallback_, fallback_path_)) {
    return parse_release_field(*text, keys.fallback);
  }
  return std::nullopt;
}

std::optional<std::string> architecture(const Os& os) {
  struct utsname system {};
  if (os.uname(&system) != 0) return std::nullopt;
  std::string_view machine(system.machine, sizeof system.machine);
  machine = machine.substr(0, machine.find('\0'));
  if (!is_valid_utf8(machine)) return std::nullopt;
  return std::string(machine);
}

std::optional<std::uint64_t> parse_btime(std::string_view text) {
  std::optional<std::uint64_t> seconds;
  for_each_line(text, [&](std::string_view line) {
    if (!line.starts_with("btime")) return false;
    take_word(line);  // "btime" itself
    seconds = fold_decimal(take_word(line));
    return true;
  });
  return seconds;
}

std::uint64_t boot_time(const Os& os) {
  std::string stat;
  if (os.read_file("proc/stat", stat)) {
    if (auto seconds = parse_btime(stat)) return *seconds;
  }
  // Without btime, the boot instant is now less the time since boot.
  // CLOCK_BOOTTIME, unlike CLOCK_MONOTONIC, keeps counting while the machine
  // is suspended, so the difference stays the boot instant after a resume.
  struct timespec now {}, since_boot {};
  if (os.clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  if (os.clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0) return 0;
  if (now.tv_sec <= since_boot.tv_sec) return 0;
  // Both are signed and now is the larger, so the difference fits unsigned.
  return static_cast<std::uint64_t>(now.tv_sec) - static_cast<std::uint64_t>(since_boot.tv_sec);
}

std::optional<std::uint64_t> parse_uptime(std::string_view text) {
  return parse_u64(text.substr(0, text.find('.')));
}

std::uint64_t uptime(const Os& os) {
  std::string text;
  if (os.read_file("proc/uptime", text)) {
    if (auto seconds = parse_uptime(text)) return *seconds;
  }
  struct sysinfo info {};
  if (os.sysinfo(&info) != 0 || info.uptime <= 0) return 0;
  return static_cast<std::uint64_t>(info.uptime);
}

}  // namespace platform

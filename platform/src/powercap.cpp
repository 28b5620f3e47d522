/*
 * Lists the RAPL energy zones under sys/class/powercap, each with a name and, where readable, an
 * energy counter. Missing or root-only files count as normal; other failures are noted in
 * `failure` while the loop goes on, so `out` can hold zones even when the returned source reports
 * trouble.
 */
#include "platform/powercap.h"

#include <algorithm>
#include <cerrno>

#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {
namespace {

// A failed read the machine explains: the file is not there, or is for
// root only.
bool absent_or_private(int error) { return error == ENOENT || error == EACCES || error == EPERM; }

}  // namespace

std::optional<std::uint64_t> parse_energy_uj(std::string_view text) {
  text = trim(text);
  // parse_u64 would take a '+'.
  if (text.empty() || text.front() == '+') return std::nullopt;
  return parse_u64(text);
}

Source read_rapl_zones(const Os& os, std::vector<RaplZone>& out) {
  out.clear();
  Dir powercap = os.open_dir("sys/class/powercap");
  // errno has to be tested before another call changes it. A machine without this directory has no
  // zones: an empty list, read successfully.
  if (!powercap.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  std::vector<DirEntry> entries;
  if (!os.list_dir(powercap, entries)) return Source::unreadable_now();
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  FirstFailure failure;
  std::string text;
  for (DirEntry& e : entries) {
    // Zone names carry a colon, as in "intel-rapl:0"; the control type "intel-rapl" does not.
    if (e.name.find(':') == std::string::npos) continue;
    Dir dir = os.open_dir_at(powercap, e.name);
    if (!dir.is_open()) {
      if (!absent_or_private(errno)) failure.unreadable();
      continue;
    }
    std::optional<std::string_view> name = read_attribute(os, dir, "name", text);
    if (!name) {
      if (!absent_or_private(errno)) failure.unreadable();
      continue;
    }
    // Copies the name before `text` is refilled with the energy.
    RaplZone zone{std::move(e.name), std::string(*name), std::nullopt};
    if (os.read_file_at(dir, "energy_uj", text)) {
      zone.energy_microjoules = parse_energy_uj(text);
      if (!zone.energy_microjoules) failure.malformed();
    } else if (!absent_or_private(errno)) {
      failure.unreadable();
    }
    out.push_back(std::move(zone));
  }
  return failure.source;
}

}  // namespace platform

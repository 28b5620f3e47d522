/*
 * Turns the parsed os-release fields into one record of optional strings, plus a number derived
 * from the version id. An unreadable source gives no record at all, whereas text that was read but
 * is malformed is noted and still gives a record of whatever was parsed.
 */
#include "os.h"

#include <cerrno>

#include "platform/os_release.h"

namespace system_info_counters {

std::optional<OsCounters> read_os(Reading& r) {
  platform::OsRelease f;
  platform::Source source = platform::read_os_release(r.os, f);
  // A machine without the file (ENOENT of both) has no such figures: no
  // failure.
  if (source.state == platform::Source::State::unreadable) {
    if (source.error != ENOENT) r.failures.note("etc/os-release", source);
    return std::nullopt;
  }
  r.failures.note("etc/os-release", source);
  OsCounters o{
      .buildId = std::move(f.build_id),
      .id = std::move(f.id),
      .idLike = std::move(f.id_like),
      .imageId = std::move(f.image_id),
      .imageVersion = std::move(f.image_version),
      .name = std::move(f.name),
      .prettyName = std::move(f.pretty_name),
      .variant = std::move(f.variant),
      .variantId = std::move(f.variant_id),
      .version = std::move(f.version),
      .versionCodename = std::move(f.version_codename),
      .versionId = std::move(f.version_id),
      .versionNumber = std::nullopt,
  };
  // Uses o.versionId because f.version_id has already been moved from. Without a version id the
  // number stays absent.
  if (o.versionId) o.versionNumber = platform::os_version_number(*o.versionId);
  return o;
}

}  // namespace system_info_counters

// The os group: etc/os-release (else usr/lib/os-release), every field the
// node exporter's os collector shows.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// Each field absent when the file lacks its key.
struct OsCounters {
  std::optional<std::string> buildId, id, idLike, imageId, imageVersion, name, prettyName, variant,
      variantId, version, versionCodename, versionId;
  // VERSION_ID as a number: its leading digits and the digits after their
  // first '.' ("22.04.3" is 22.04); absent when it begins with no digit.
  std::optional<double> versionNumber;

  using CountersRecord = void;
  static constexpr auto fields() {
    using O = OsCounters;
    return std::tuple{
        field("buildId", &O::buildId),       field("id", &O::id),
        field("idLike", &O::idLike),         field("imageId", &O::imageId),
        field("imageVersion", &O::imageVersion), field("name", &O::name),
        field("prettyName", &O::prettyName), field("variant", &O::variant),
        field("variantId", &O::variantId),   field("version", &O::version),
        field("versionCodename", &O::versionCodename), field("versionId", &O::versionId),
        field("versionNumber", &O::versionNumber),
    };
  }
};

// Nothing (null) when neither file can be read: a failure unless neither
// exists. A text that does not parse is noted too.
std::optional<OsCounters> read_os(Reading& r);

}  // namespace system_info_counters

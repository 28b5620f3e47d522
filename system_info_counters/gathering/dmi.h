// The dmi group: what the firmware says of the machine, its board and its
// BIOS (sys/class/dmi/id). Null on a machine without DMI; an attribute the
// kernel lacks or lets only root read is absent.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct DmiCounters {
  std::optional<std::string> biosDate, biosRelease, biosVendor, biosVersion, boardAssetTag,
      boardName, boardSerial, boardVendor, boardVersion, chassisAssetTag, chassisSerial,
      chassisType, chassisVendor, chassisVersion, productFamily, productName, productSerial,
      productSku, productUuid, productVersion, systemVendor;

  using CountersRecord = void;
  // In the order of platform::kDmiAttributes.
  static constexpr auto fields() {
    using D = DmiCounters;
    return std::tuple{
        field("biosDate", &D::biosDate),           field("biosRelease", &D::biosRelease),
        field("biosVendor", &D::biosVendor),       field("biosVersion", &D::biosVersion),
        field("boardAssetTag", &D::boardAssetTag), field("boardName", &D::boardName),
        field("boardSerial", &D::boardSerial),     field("boardVendor", &D::boardVendor),
        field("boardVersion", &D::boardVersion),   field("chassisAssetTag", &D::chassisAssetTag),
        field("chassisSerial", &D::chassisSerial), field("chassisType", &D::chassisType),
        field("chassisVendor", &D::chassisVendor), field("chassisVersion", &D::chassisVersion),
        field("productFamily", &D::productFamily), field("productName", &D::productName),
        field("productSerial", &D::productSerial), field("productSku", &D::productSku),
        field("productUuid", &D::productUuid),     field("productVersion", &D::productVersion),
        field("systemVendor", &D::systemVendor),
    };
  }
};

std::optional<DmiCounters> read_dmi(Reading& r);

}  // namespace system_info_counters

// The btrfs group: each mounted Btrfs file system's space, by kind of block
// group and profile, and its devices' sizes.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct BtrfsProfileCounters {
  std::string profile;  // "single", "dup", "raid1", ...
  double sizeBytes = 0;
  double usedBytes = 0;
  // The bytes written on the devices for each byte stored; absent for a
  // profile of unknown layout, or a parity one with too few devices.
  std::optional<double> ratio;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("profile", &BtrfsProfileCounters::profile),
        field("sizeBytes", &BtrfsProfileCounters::sizeBytes),
        field("usedBytes", &BtrfsProfileCounters::usedBytes),
        field("ratio", &BtrfsProfileCounters::ratio),
    };
  }
};

struct BtrfsBlockGroupCounters {
  std::string type;  // "data", "metadata", "system"
  std::optional<double> reservedBytes;
  std::vector<BtrfsProfileCounters> profiles;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("type", &BtrfsBlockGroupCounters::type),
        field("reservedBytes", &BtrfsBlockGroupCounters::reservedBytes),
        field("profiles", &BtrfsBlockGroupCounters::profiles),
    };
  }
};

struct BtrfsDeviceCounters {
  std::string device;  // "sdb"
  double sizeBytes = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("device", &BtrfsDeviceCounters::device),
        field("sizeBytes", &BtrfsDeviceCounters::sizeBytes),
    };
  }
};

struct BtrfsCounters {
  std::string uuid;
  std::string label;  // "" when it has none
  std::optional<double> globalReserveBytes;
  std::vector<BtrfsBlockGroupCounters> blockGroups;
  std::vector<BtrfsDeviceCounters> devices;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("uuid", &BtrfsCounters::uuid),
        field("label", &BtrfsCounters::label),
        field("globalReserveBytes", &BtrfsCounters::globalReserveBytes),
        field("blockGroups", &BtrfsCounters::blockGroups),
        field("devices", &BtrfsCounters::devices),
    };
  }
};

std::vector<BtrfsCounters> read_btrfs(Reading& r);

}  // namespace system_info_counters

// The btrfs group: sys/fs/btrfs/<uuid>/.
#include "btrfs.h"

#include <string_view>

#include "platform/btrfs.h"

namespace system_info_counters {
namespace {

// The copies a profile keeps of each byte over `devices` devices: its
// mirrors, or for the parity profiles the stripe over its data part.
std::optional<double> ratio_of(std::string_view profile, std::size_t devices) {
  if (profile == "single" || profile == "raid0") return 1.0;
  // Two copies whatever the number of devices: raid10 over 6 devices is still 2.
  if (profile == "dup" || profile == "raid1" || profile == "raid10") return 2.0;
  if (profile == "raid1c3") return 3.0;
  if (profile == "raid1c4") return 4.0;
  // Parity layouts depend on the device count: raid5 over 3 devices gives 3 / 2 = 1.5, raid6 over
  // 4 gives 4 / 2 = 2.
  const double n = static_cast<double>(devices);
  // The bound keeps the divisor positive; a single device would divide by zero. The raid6 test
  // below does the same for one or two devices, and both then fall through to no ratio.
  if (profile == "raid5" && devices > 1) return n / (n - 1);
  if (profile == "raid6" && devices > 2) return n / (n - 2);
  return std::nullopt;
}

// Keeps an absent figure absent instead of making it 0.
std::optional<double> as_double(std::optional<std::uint64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

}  // namespace

std::vector<BtrfsCounters> read_btrfs(Reading& r) {
  std::vector<platform::BtrfsFilesystem> filesystems;
  r.failures.note("sys/fs/btrfs", platform::read_btrfs(r.os, filesystems));
  std::vector<BtrfsCounters> out;
  out.reserve(filesystems.size());
  for (platform::BtrfsFilesystem& f : filesystems) {
    BtrfsCounters b;
    b.uuid = std::move(f.uuid);
    b.label = std::move(f.label);
    b.globalReserveBytes = as_double(f.global_reserve_bytes);
    for (platform::BtrfsBlockGroup& g : f.block_groups) {
      BtrfsBlockGroupCounters group;
      group.type = std::move(g.type);
      group.reservedBytes = as_double(g.reserved_bytes);
      for (platform::BtrfsProfile& p : g.profiles) {
        // Must come before the next statement, which moves the profile's name away. The count is
        // of all the file system's devices, since nothing here tells which of them a block group
        // uses.
        std::optional<double> ratio = ratio_of(p.name, f.devices.size());
        group.profiles.push_back(BtrfsProfileCounters{std::move(p.name), static_cast<double>(p.total_bytes),
                                                      static_cast<double>(p.used_bytes), ratio});
      }
      b.blockGroups.push_back(std::move(group));
    }
    // Runs after the block groups, which need the size of this list; moving the names out does not
    // change that size.
    for (platform::BtrfsDevice& d : f.devices) {
      b.devices.push_back(BtrfsDeviceCounters{std::move(d.name), static_cast<double>(d.size_bytes)});
    }
    out.push_back(std::move(b));
  }
  return out;
}

}  // namespace system_info_counters

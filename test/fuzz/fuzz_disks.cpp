// /proc/mounts through the disk facet's filters: each disk listed has a
// mount point no longer than the table, none lies under /proc or /sys, none
// is an RPC pseudo device, and every device comes back as the table wrote
// a line's first field.
#include <vector>

#include "fuzz.h"
#include "platform/mounts.h"
#include "platform/text.h"
#include "system_info_core/disk.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::MountEntry> mounts;
  for (std::string_view rest = input; !rest.empty();) {
    if (auto m = platform::parse_mounts_line(platform::take_line(rest))) mounts.push_back(*m);
  }
  std::vector<system_info_core::disk::Disk> disks = system_info_core::disk::listed_disks(mounts);
  check(disks.size() <= mounts.size());
  for (const system_info_core::disk::Disk& disk : disks) {
    check(!disk.mount_point.empty() && disk.mount_point.size() <= input.size());
    check(!disk.mount_point.starts_with("/proc") && !disk.mount_point.starts_with("/sys"));
    check(!disk.device.empty() && disk.device.find(' ') == std::string::npos);
    check(!platform::decode_mount_escapes(disk.device).starts_with("sunrpc"));
    check(disk.total == 0 && disk.available == 0);
  }
}

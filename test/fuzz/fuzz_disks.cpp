// /proc/mounts to the disks worth reporting: each has a mount point no
// longer than the table, none lies under /proc or /sys, and none is an RPC
// pseudo device.
#include "fuzz.h"
#include "platform/disks.h"

void fuzz::one_input(std::string_view input) {
  for (const platform::Disk& disk : platform::parse_disks(input)) {
    check(!disk.mount_point.empty() && disk.mount_point.size() <= input.size());
    check(!disk.mount_point.starts_with("/proc") && !disk.mount_point.starts_with("/sys"));
    check(!disk.device.starts_with("sunrpc") && !disk.device.empty());
    check(disk.total == 0 && disk.available == 0);
  }
}

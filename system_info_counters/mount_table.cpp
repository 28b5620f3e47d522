/*
 * Reads proc/mounts and turns each line that parses into a MountLine, skipping the others.
 */
#include "mount_table.h"

#include "platform/mounts.h"
#include "platform/text.h"

namespace system_info_counters {

std::vector<MountLine> read_mount_table(const platform::Os& os) {
  std::vector<MountLine> out;
  std::string text;
  if (!os.read_file("proc/mounts", text)) return out;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::string_view line = platform::take_line(rest);
    std::optional<platform::MountsEntry> entry = platform::parse_mounts_line(line);
    if (!entry) continue;
    // The fourth field: the options, separated by commas.
    std::string_view fields = line;
    // Drops the device, mount point and type: "/dev/sda1 / ext4 rw,relatime 0 0" leaves
    // "rw,relatime" as the next word.
    for (int i = 0; i < 3; ++i) platform::take_word(fields);
    std::string_view options = platform::take_word(fields);
    // Options are compared whole, so "errors=remount-ro" does not count as "ro".
    bool read_only = false;
    while (!options.empty()) read_only |= platform::take_until(options, ',') == "ro";
    out.push_back(MountLine{
        .device = platform::decode_mount_escapes(entry->device),
        .mount_point = std::move(entry->mount_point),
        .fs_type = std::string(entry->type),
        .read_only = read_only,
    });
  }
  return out;
}

}  // namespace system_info_counters

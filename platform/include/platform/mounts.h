// The kernel's mount tables: /proc/self/mountinfo (the control group's
// hierarchies) and /proc/mounts (the file systems), and the escapes both
// write into paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Undoes the kernel's path escaping in one left-to-right pass: "\040" is a
// blank, "\011" a tab, "\012" a line feed and "\134" a backslash (the four
// characters the kernel escapes in a mount table). Any other backslash stays
// as it is, and a decoded backslash never starts another escape, so
// "\134040" decodes to a backslash followed by "040".
std::string decode_mount_escapes(std::string_view text);

// The fields of one /proc/self/mountinfo line that locate a hierarchy, as
// written (still escaped):
//   36 35 98:0 /root /mnt/point rw,noatime master:1 - cgroup cgroup rw,cpu
//   (1)(2) (3)  (4)     (5)       (6)      (7...)  sep (type) (source) (super options)
struct MountinfoEntry {
  std::string_view root;
  std::string_view mount_point;
  std::string_view type;
  std::string_view super_options;
};

// The first three fields of one /proc/mounts line:
//   /dev/sda1 /mnt/my\040disk ext4 rw,relatime 0 0
//   (device)  (mount point)   (type) ...
struct MountsEntry {
  std::string_view device;  // as written
  std::string mount_point;  // escapes decoded
  std::string_view type;    // as written
};

// Splits one /proc/mounts line at runs of blanks and tabs, the separators
// the kernel writes, leading ones skipped; any other byte (other white
// space included) belongs to its field, since the kernel escapes only blank,
// tab, line feed and backslash in a field. A missing type is empty text.
// Nothing for a line without a mount point (a blank line, or a device
// alone): that would be a file system mounted nowhere.
std::optional<MountsEntry> parse_mounts_line(std::string_view line);

// Splits one mountinfo line at single blanks. Nothing when the line has
// fewer than six fields before the optional ones or no "-" separator after
// them.
std::optional<MountinfoEntry> parse_mountinfo_line(std::string_view line);

}  // namespace platform

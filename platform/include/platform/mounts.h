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

// Splits one mountinfo line at single blanks. Nothing when the line has
// fewer than six fields before the optional ones or no "-" separator after
// them.
std::optional<MountinfoEntry> parse_mountinfo_line(std::string_view line);

}  // namespace platform

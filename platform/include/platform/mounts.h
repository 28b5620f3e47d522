// The kernel's mount tables: /proc/self/mountinfo (the control group's
// hierarchies) and /proc/mounts (the file systems), and the escapes both
// write into paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// Undoes the kernel's path escaping in one left-to-right pass: "\040" is a
// blank, "\011" a tab, "\012" a line feed and "\134" a backslash (the four
// characters the kernel escapes in a mount table). Any other backslash stays
// as it is, and a decoded backslash never starts another escape, so
// "\134040" decodes to a backslash followed by "040".
std::string decode_mount_escapes(std::string_view text);

// The kernel's escaping of a mount table field: blank, tab, line feed and
// backslash written as "\040", "\011", "\012" and "\134", every other byte
// as it is. For a field the kernel wrote, the inverse of
// decode_mount_escapes.
std::string encode_mount_escapes(std::string_view text);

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

// One line of /proc/mounts, every field with its escapes decoded:
//   /dev/sda1 /mnt/my\040disk ext4 rw,relatime 0 0
//   (device)  (mount point)   (type) (options) (two zeros, not kept)
struct MountEntry {
  std::string device;
  std::string mount_point;
  std::string type;     // empty when the line has none
  std::string options;  // comma-separated; empty when the line has none
  bool read_only = false;  // the options hold "ro"
};

// Splits one /proc/mounts line at runs of blanks and tabs, the separators
// the kernel writes, leading ones skipped; any other byte (other white
// space included) belongs to its field, since the kernel escapes only blank,
// tab, line feed and backslash in a field. Nothing for a line without a
// mount point (a blank line, or a device alone): that would be a file
// system mounted nowhere.
std::optional<MountEntry> parse_mounts_line(std::string_view line);

// Every line of proc/mounts (this process's mount namespace) that
// parse_mounts_line takes, in the table's order; none when the file cannot
// be read.
std::vector<MountEntry> read_mounts(const Os& os);
// The same, saying in `source` whether the table could be read, and whether
// it is a mount table (malformed: it holds something other than blanks, and
// no line of it parses).
std::vector<MountEntry> read_mounts(const Os& os, Source& source);

// Splits one mountinfo line at single blanks. Nothing when the line has
// fewer than six fields before the optional ones or no "-" separator after
// them.
std::optional<MountinfoEntry> parse_mountinfo_line(std::string_view line);

}  // namespace platform

/*
 * Collects each btrfs file system under sys/fs/btrfs with its label, space use by block group and
 * profile, and device sizes. read_btrfs takes a directory for a file system only when it holds
 * allocation, then calls block_group for each kind of space; both read their numbers through
 * number_at. Failures are noted in a shared FirstFailure and the walk continues, so a file system
 * can be listed with parts absent.
 */
#include "platform/btrfs.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {
namespace {

// Here a missing file counts as unreadable, whatever the errno, so callers use it only for files
// that are expected to exist.
std::optional<std::uint64_t> number_at(const Os& os, const Dir& dir, std::string_view name, std::string& text,
                                       FirstFailure& failure) {
  if (!os.read_file_at(dir, name, text)) {
    failure.unreadable();
    return std::nullopt;
  }
  std::optional<std::uint64_t> n = parse_btrfs_number(text);
  if (!n) failure.malformed();
  return n;
}

// allocation/<type>/: bytes_reserved and each profile's directory, the
// directories among the attributes.
BtrfsBlockGroup block_group(const Os& os, const Dir& allocation, std::string type, std::string& text,
                            FirstFailure& failure) {
  // The type is moved into the group first, so a group whose directory cannot be opened still
  // carries its name.
  BtrfsBlockGroup group{std::move(type), std::nullopt, {}};
  Dir dir = os.open_dir_at(allocation, group.type);
  if (!dir.is_open()) {
    failure.unreadable();
    return group;
  }
  group.reserved_bytes = number_at(os, dir, "bytes_reserved", text, failure);
  for (std::string& name : sorted_names(os, dir, failure)) {
    Dir profile_dir = os.open_dir_at(dir, name);
    if (!profile_dir.is_open()) {
      if (errno != ENOTDIR) failure.unreadable();
      continue;  // an attribute
    }
    std::optional<std::uint64_t> total = number_at(os, profile_dir, "total_bytes", text, failure);
    std::optional<std::uint64_t> used = number_at(os, profile_dir, "used_bytes", text, failure);
    // A profile needs both numbers; with one missing it is left out rather than shown with a zero.
    if (total && used) group.profiles.push_back(BtrfsProfile{std::move(name), *total, *used});
  }
  return group;
}

}  // namespace

std::optional<std::uint64_t> parse_btrfs_number(std::string_view text) { return parse_u64(trim(text)); }

Source read_btrfs(const Os& os, std::vector<BtrfsFilesystem>& out) {
  out.clear();
  Dir btrfs = os.open_dir("sys/fs/btrfs");
  if (!btrfs.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  FirstFailure failure;
  std::string text;
  for (std::string& uuid : sorted_names(os, btrfs, failure)) {
    if (uuid == "features") continue;
    Dir fs = os.open_dir_at(btrfs, uuid);
    if (!fs.is_open()) {
      // ENOENT here means the entry went away after it was listed, which is no failure.
      if (errno != ENOTDIR && errno != ENOENT) failure.unreadable();
      continue;
    }
    Dir allocation = os.open_dir_at(fs, "allocation");
    if (!allocation.is_open()) {
      // Not a file system's directory.
      if (errno != ENOENT) failure.unreadable();
      continue;
    }
    BtrfsFilesystem f;
    f.uuid = std::move(uuid);
    if (os.read_file_at(fs, "label", text)) {
      std::string_view label = text;
      // Only the final line feed is dropped, not trimmed, so blanks that belong to the label
      // survive.
      if (!label.empty() && label.back() == '\n') label.remove_suffix(1);
      f.label = std::string(label);
    } else {
      failure.unreadable();
    }
    f.global_reserve_bytes = number_at(os, allocation, "global_rsv_size", text, failure);
    for (std::string_view type : {"data", "metadata", "system"}) {
      // Opened just to learn whether the type exists. Any error but ENOENT goes on to block_group,
      // which opens the directory again and notes the failure.
      Dir probe = os.open_dir_at(allocation, type);
      if (!probe.is_open() && errno == ENOENT) continue;  // a mixed data and metadata group
      f.block_groups.push_back(block_group(os, allocation, std::string(type), text, failure));
    }
    Dir devices = os.open_dir_at(fs, "devices");
    if (devices.is_open()) {
      for (std::string& name : sorted_names(os, devices, failure)) {
        Dir device = os.open_dir_at(devices, name);
        if (!device.is_open()) {
          failure.unreadable();
          continue;
        }
        // The size file counts units of 512 bytes: 2048 becomes 1048576 bytes. A device without a
        // readable size is left out.
        if (std::optional<std::uint64_t> sectors = number_at(os, device, "size", text, failure)) {
          f.devices.push_back(BtrfsDevice{std::move(name), *sectors * 512});
        }
      }
    } else {
      failure.unreadable();
    }
    out.push_back(std::move(f));
  }
  return failure.source;
}

}  // namespace platform

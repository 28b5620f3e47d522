// The disks group: /proc/diskstats in bytes and seconds, and what udev's
// database says of each device.
#include <algorithm>

#include "counters.h"
#include "figures.h"
#include "platform/diskstats.h"
#include "platform/udev.h"

namespace system_info_counters {
namespace {

// The kernel counts in 512-byte sectors whatever the device's sector size.
constexpr double kSectorBytes = 512;

// For columns that may be missing: absent stays absent instead of becoming zero bytes. 8 sectors
// give 4096 bytes, computed in floating point, so that a large count cannot wrap.
std::optional<double> bytes(const std::optional<std::uint64_t>& sectors) {
  if (!sectors) return std::nullopt;
  return number(*sectors) * kSectorBytes;
}

// The divisor for the millisecond columns: 1500 ms give 1.5 seconds.
constexpr double kMsPerSecond = 1000;

// An empty value is reported as absent, so the record never carries an empty string for a udev
// name.
std::optional<std::string> text_of(std::string_view value) {
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

// The device's model, bus path, firmware revision, serial number and world
// wide name, under the names udev gives them.
struct UdevNames {
  std::optional<std::string> model, path, revision, serial, wwn;
};

// `text` and `properties` are the caller's scratch buffers, reused from device to device. Each
// name is copied into a string of its own before returning, so the next device may overwrite them.
UdevNames udev_names(const platform::Os& os, const platform::Dir& data, std::uint64_t major,
                     std::uint64_t minor, std::string& text,
                     std::vector<platform::UdevProperty>& properties) {
  // A device whose entry cannot be read gets all its names absent, and nothing is noted as a
  // failure.
  if (!platform::read_udev_block_device(os, data, major, minor, text)) return {};
  platform::parse_udev_properties(text, properties);
  auto get = [&](std::string_view key) { return text_of(platform::udev_property(properties, key)); };
  // Filled by position, so the keys must follow the order of the members of UdevNames; all are of
  // one type, and a swap would still compile.
  return {get("ID_MODEL"), get("ID_PATH"), get("ID_REVISION"), get("ID_SERIAL_SHORT"), get("ID_WWN")};
}

}  // namespace

// `undescribed` must be sorted, as it is searched by halving. A device named in it still has its
// counters reported; only the udev lookup is skipped.
std::vector<DiskCounters> read_disks(const platform::Os& os, Failures& failures,
                                     std::span<const std::string> undescribed) {
  std::vector<platform::DiskStats> lines;
  failures.note("proc/diskstats", platform::read_diskstats(os, lines));
  std::vector<DiskCounters> disks;
  disks.reserve(lines.size());
  // Most containers have no udev database: one failed open then.
  platform::Dir udev = lines.empty() ? platform::Dir{} : platform::open_udev_data(os);
  std::string text;
  std::vector<platform::UdevProperty> properties;
  for (platform::DiskStats& d : lines) {
    UdevNames udev_says;
    // The search needs the device's name, so it has to come before the name is moved into the
    // record below.
    if (!std::binary_search(undescribed.begin(), undescribed.end(), d.device)) {
      udev_says = udev_names(os, udev, d.major, d.minor, text, properties);
    }
    // The read and write sectors are plain numbers and are multiplied directly, while the
    // discarded sectors are optional and go through bytes().
    disks.push_back(DiskCounters{
        .device = std::move(d.device),
        .major = number(d.major),
        .minor = number(d.minor),
        .readsCompleted = number(d.reads_completed),
        .readsMerged = number(d.reads_merged),
        .readBytes = number(d.sectors_read) * kSectorBytes,
        .readSeconds = scaled(d.read_ms, kMsPerSecond),
        .writesCompleted = number(d.writes_completed),
        .writesMerged = number(d.writes_merged),
        .writtenBytes = number(d.sectors_written) * kSectorBytes,
        .writeSeconds = scaled(d.write_ms, kMsPerSecond),
        .ioInProgress = number(d.in_progress),
        .ioSeconds = scaled(d.io_ms, kMsPerSecond),
        .ioWeightedSeconds = scaled(d.weighted_io_ms, kMsPerSecond),
        .discardsCompleted = number(d.discards_completed),
        .discardsMerged = number(d.discards_merged),
        .discardedBytes = bytes(d.sectors_discarded),
        .discardSeconds = scaled(d.discard_ms, kMsPerSecond),
        .flushesCompleted = number(d.flushes_completed),
        .flushSeconds = scaled(d.flush_ms, kMsPerSecond),
        .model = std::move(udev_says.model),
        .path = std::move(udev_says.path),
        .revision = std::move(udev_says.revision),
        .serial = std::move(udev_says.serial),
        .wwn = std::move(udev_says.wwn),
    });
  }
  return disks;
}

std::vector<DiskCounters> read_disks(Reading& r) {
  return read_disks(r.os, r.failures, r.options.devices_undescribed);
}

}  // namespace system_info_counters

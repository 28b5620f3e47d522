// The tapestats group: sys/class/scsi_tape.
#include "tapestats.h"

#include "platform/tape.h"

namespace system_info_counters {
namespace {

std::optional<double> count(const std::optional<std::uint64_t>& v) {
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

std::optional<double> seconds(const std::optional<std::uint64_t>& ns) {
  if (!ns) return std::nullopt;
  return static_cast<double>(*ns) / 1e9;
}

}  // namespace

std::vector<TapeCounters> read_tapestats(Reading& r) {
  std::vector<platform::TapeDrive> drives;
  r.failures.note("sys/class/scsi_tape", platform::read_tape_stats(r.os, drives));
  std::vector<TapeCounters> out;
  out.reserve(drives.size());
  // In the order of platform::kTapeStats: in_flight, io_ns, other_cnt,
  // read_byte_cnt, read_cnt, read_ns, resid_cnt, write_byte_cnt, write_cnt,
  // write_ns.
  for (platform::TapeDrive& d : drives) {
    const auto& s = d.stats;
    out.push_back(TapeCounters{std::move(d.name), count(s[0]), seconds(s[1]), count(s[2]),
                               count(s[3]), count(s[4]), seconds(s[5]), count(s[6]), count(s[7]),
                               count(s[8]), seconds(s[9])});
  }
  return out;
}

}  // namespace system_info_counters

// The infiniband group: sys/class/infiniband.
#include "infiniband.h"

#include "platform/infiniband.h"

namespace system_info_counters {
namespace {

// A rate in Gb/s in bytes per second: 10^9 / 8.
constexpr double kBytesPerGigabit = 125'000'000;

// Keeps the counters in the order given and moves each name out, so the caller's vector must not
// be read for names afterwards.
Entries entries(std::vector<platform::InfinibandCounter>& counters) {
  Entries out;
  out.entries.reserve(counters.size());
  for (auto& c : counters) out.entries.emplace_back(std::move(c.name), static_cast<double>(c.value));
  return out;
}

// An absent figure stays absent and a 0 stays 0, so a reader of the record can tell the two apart.
std::optional<double> number(std::optional<std::uint64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

}  // namespace

std::vector<InfinibandCounters> read_infiniband(Reading& r) {
  std::vector<platform::InfinibandDevice> devices;
  r.failures.note("sys/class/infiniband", platform::read_infiniband(r.os, devices));
  std::vector<InfinibandCounters> out;
  out.reserve(devices.size());
  // The loop takes devices and ports by non-const reference because their texts are moved into the
  // record; devices is spent once it ends.
  for (platform::InfinibandDevice& d : devices) {
    InfinibandCounters c;
    c.device = std::move(d.name);
    c.boardId = std::move(d.board_id);
    c.firmwareVersion = std::move(d.firmware_version);
    c.hcaType = std::move(d.hca_type);
    for (platform::InfinibandPort& p : d.ports) {
      InfinibandPortCounters port;
      port.port = static_cast<double>(p.number);
      port.stateId = number(p.state_id);
      port.state = std::move(p.state);
      port.physicalStateId = number(p.physical_state_id);
      port.physicalState = std::move(p.physical_state);
      // A rate of 100 Gb/s gives 100 * 125,000,000 = 12,500,000,000 bytes per second. Without a
      // rate the field stays absent rather than 0.
      if (p.rate_gbps) port.rateBytesPerSecond = *p.rate_gbps * kBytesPerGigabit;
      port.counters = entries(p.counters);
      port.countersExt = entries(p.counters_ext);
      c.ports.push_back(std::move(port));
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace system_info_counters

#include "system_info_core/network.h"

#include "platform/text.h"
#include "system_info_core/units.h"

namespace system_info_core::network {
namespace {

// The rates are taken over this pause and divided by its length as given,
// not by the time that really passed.
constexpr struct timespec kPause = {0, 100'000'000};
constexpr double kPauseSeconds = 0.1;

using units::two_decimals;

// KiB/s for `bytes` moved during the pause, in exactly this order of
// operations, so that 1,000 bytes give 9.77.
double rate(std::uint64_t bytes) {
  return two_decimals(units::kib(bytes) / kPauseSeconds);
}

// MiB for a byte counter, left to right, so that 123,456,789 bytes give 117.74.
double total(std::uint64_t bytes) {
  return two_decimals(units::mib(bytes));
}

// Bytes moved between the last two readings; a counter that went back
// (reset, or the interface made anew) moved none.
std::uint64_t sent(const platform::InterfaceData& d) {
  return platform::saturating_sub(d.transmitted, d.transmitted_previous);
}
std::uint64_t received(const platform::InterfaceData& d) {
  return platform::saturating_sub(d.received, d.received_previous);
}

NetworkInfo record(const platform::Interface& interface) {
  return NetworkInfo::from_data(interface.name, interface.data, rate(sent(interface.data)),
                                rate(received(interface.data)));
}

// Two readings of a new table, the pause between them; interfaces gone by
// the second reading are dropped.
platform::InterfaceTable sample(const platform::Os& os) {
  platform::InterfaceTable table(os);
  table.refresh(platform::InterfaceTable::Unlisted::keep);
  platform::sleep_fully(os, kPause);
  table.refresh(platform::InterfaceTable::Unlisted::remove);
  return table;
}

// Loopbacks by name: lo, lo0, lowpan0, Loopback0, my-loopback; a
// one-byte name is none.
bool looks_like_loopback(std::string_view name) {
  return name.starts_with("lo") || name.starts_with("Loopback") ||
         name.find("loopback") != std::string_view::npos;
}

bool has_ipv4(const platform::InterfaceData& data) {
  for (const platform::AddressEntry& entry : data.addresses) {
    if (entry.address.family == platform::IpAddress::Family::v4) return true;
  }
  return false;
}

}  // namespace

NetworkInfo NetworkInfo::from_data(std::string_view name, const platform::InterfaceData& data,
                                   double upload, double download) {
  NetworkInfo info;
  info.name = name;
  info.ipInfo = data.addresses;
  info.upload = upload;
  info.download = download;
  info.totalUpload = total(data.transmitted);
  info.totalDownload = total(data.received);
  info.macAddr = data.mac;
  return info;
}

std::vector<NetworkInfo> NetworkInfo::all(const platform::Os& os) {
  platform::InterfaceTable table = sample(os);
  std::vector<NetworkInfo> list;
  list.reserve(table.interfaces().size());
  for (const platform::Interface& interface : table.interfaces()) list.push_back(record(interface));
  return list;
}

std::vector<NetworkInfo> NetworkInfo::all() { return all(platform::live_os()); }

std::optional<NetworkInfo> NetworkInfo::find_active_network(const platform::InterfaceTable& table,
                                                            bool require_traffic) {
  for (const platform::Interface& interface : table.interfaces()) {
    if (looks_like_loopback(interface.name)) continue;
    if (!has_ipv4(interface.data)) continue;
    if (require_traffic && sent(interface.data) == 0 && received(interface.data) == 0) continue;
    return record(interface);
  }
  return std::nullopt;
}

NetworkInfo NetworkInfo::default_(const platform::Os& os) {
  platform::InterfaceTable table = sample(os);
  if (auto busy = find_active_network(table, /*require_traffic=*/true)) return *std::move(busy);
  if (auto idle = find_active_network(table, /*require_traffic=*/false)) return *std::move(idle);
  NetworkInfo placeholder;
  placeholder.name = "Unknown";
  return placeholder;
}

NetworkInfo NetworkInfo::default_() { return default_(platform::live_os()); }

}  // namespace system_info_core::network

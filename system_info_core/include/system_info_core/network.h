// The network interfaces: addresses, rates over a 100 ms pause and traffic
// totals, and the one interface the machine is using.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interfaces.h"
#include "platform/net_address.h"
#include "platform/os.h"

namespace system_info_core::network {

struct NetworkInfo {
  std::string name;  // the interface's name in sys/class/net/
  std::vector<platform::AddressEntry> ipInfo;  // its IPv4 and IPv6 addresses
  double upload = 0;         // KiB/s sent over the pause, 2 decimals
  double download = 0;       // KiB/s received over the pause, 2 decimals
  double totalUpload = 0;    // MiB sent since the counter started, 2 decimals
  double totalDownload = 0;  // MiB received since the counter started, 2 decimals
  platform::MacAddress macAddr{};

  // Every interface, in the table's order. Blocks the calling thread for
  // 100 ms, the pause the rates are measured over. Empty when sys/class/net/
  // cannot be listed.
  static std::vector<NetworkInfo> all();
  static std::vector<NetworkInfo> all(const platform::Os& os);

  // The record of one interface of the table, with the rates (KiB/s) the
  // caller computed; the totals come from its latest counters.
  static NetworkInfo from_data(std::string_view name, const platform::InterfaceData& data,
                               double upload, double download);

  // The first interface of `table` that is not a loopback by its name, has
  // an IPv4 address and, when `require_traffic`, moved at least one byte
  // between the last two readings. Nothing when none does.
  static std::optional<NetworkInfo> find_active_network(const platform::InterfaceTable& table,
                                                        bool require_traffic);

  // The interface in use: one that moved traffic during the 100 ms pause,
  // else an idle one, else the placeholder named "Unknown" with zero figures
  // and no addresses. Blocks the calling thread for 100 ms.
  static NetworkInfo default_();
  static NetworkInfo default_(const platform::Os& os);
};

}  // namespace system_info_core::network

// sys/class/infiniband/: the InfiniBand (and RoCE) adapters, each port's
// state, rate and counters (the kernel's Documentation/ABI/stable/
// sysfs-class-infiniband).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// One counter file of ports/<N>/counters/ or counters_ext/, as written.
// Counters of the port's data (port_rcv_data, port_xmit_data) count units
// of four octets.
struct InfinibandCounter {
  std::string name;  // the file's name: "port_rcv_data", "VL15_dropped", ...
  std::uint64_t value = 0;
};

struct InfinibandPort {
  std::uint64_t number = 0;  // N of ports/<N>
  // "4: ACTIVE" of `state`, "5: LinkUp" of `phys_state`.
  std::optional<std::uint64_t> state_id;
  std::optional<std::string> state;
  std::optional<std::uint64_t> physical_state_id;
  std::optional<std::string> physical_state;
  std::optional<double> rate_gbps;  // "100 Gb/sec (4X EDR)": 100
  // By name; a counter whose file cannot be read or holds no number ("N/A
  // (no PMA)", which an adapter without a performance agent writes) is left
  // out.
  std::vector<InfinibandCounter> counters;
  std::vector<InfinibandCounter> counters_ext;  // the 64-bit counters of older adapters
};

struct InfinibandDevice {
  std::string name;  // "mlx5_0"
  std::optional<std::string> board_id;
  std::optional<std::string> firmware_version;  // fw_ver
  std::optional<std::string> hca_type;
  std::vector<InfinibandPort> ports;  // by number
};

// "4: ACTIVE": the number before the colon and the name after it, trimmed.
// Nothing without a colon, a number or a name.
std::optional<std::pair<std::uint64_t, std::string_view>> parse_port_state(std::string_view text);

// "100 Gb/sec (4X EDR)", "2.5 Gb/sec (1X SDR)": the decimal before
// " Gb/sec". Nothing for another unit or no number.
std::optional<double> parse_port_rate(std::string_view text);

// A counter's text: one unsigned decimal with the line feed and blanks
// around it; nothing for anything else.
std::optional<std::uint64_t> parse_infiniband_counter(std::string_view text);

// Reads every device of sys/class/infiniband with its ports into `out`
// (replaced), by name. A machine without the class reads as none.
// Unreadable when the class, a device's directory or its ports cannot be
// listed or opened; a port without counters has none.
Source read_infiniband(const Os& os, std::vector<InfinibandDevice>& out);

}  // namespace platform

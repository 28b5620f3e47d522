/*
 * Collects InfiniBand devices, their ports and the ports' counters by walking sys/class/infiniband
 * from the top down. read_infiniband opens each device and its numbered ports, read_port fills in
 * one port, and read_counters gathers a counter directory. A device or port that can't be opened
 * is noted in `failure` and passed over, so the caller can get a partial list together with a
 * failing source. One text buffer serves the reads at all levels, which is why parsed words are
 * copied into strings before the next read.
 */
#include "platform/infiniband.h"

#include <algorithm>
#include <cerrno>

#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {
namespace {

void sort_by_name(std::vector<DirEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
}

// The counters of the directory `name` of a port (absent: none).
std::vector<InfinibandCounter> read_counters(const Os& os, const Dir& port, std::string_view name,
                                             std::string& text) {
  std::vector<InfinibandCounter> out;
  Dir dir = os.open_dir_at(port, name);
  std::vector<DirEntry> entries;
  if (!dir.is_open() || !os.list_dir(dir, entries)) return out;
  sort_by_name(entries);
  // A counter that can't be read or isn't a number is left out rather than stored as 0. The
  // survivors keep the name order.
  for (DirEntry& e : entries) {
    if (!os.read_file_at(dir, e.name, text)) continue;
    if (std::optional<std::uint64_t> value = parse_infiniband_counter(text)) {
      out.push_back(InfinibandCounter{std::move(e.name), *value});
    }
  }
  return out;
}

// A missing or malformed file leaves its field unset and isn't reported as a failure.
InfinibandPort read_port(const Os& os, const Dir& dir, std::uint64_t number, std::string& text) {
  InfinibandPort p;
  p.number = number;
  if (os.read_file_at(dir, "state", text)) {
    if (auto state = parse_port_state(text)) {
      // `state->second` is a view into `text`, so it's copied before phys_state is read into the
      // same buffer.
      p.state_id = state->first;
      p.state = std::string(state->second);
    }
  }
  if (os.read_file_at(dir, "phys_state", text)) {
    if (auto state = parse_port_state(text)) {
      p.physical_state_id = state->first;
      p.physical_state = std::string(state->second);
    }
  }
  if (os.read_file_at(dir, "rate", text)) p.rate_gbps = parse_port_rate(text);
  p.counters = read_counters(os, dir, "counters", text);
  p.counters_ext = read_counters(os, dir, "counters_ext", text);
  return p;
}

}  // namespace

// "4: ACTIVE" gives 4 and "ACTIVE". Both halves are required, and the name is a view into the
// argument.
std::optional<std::pair<std::uint64_t, std::string_view>> parse_port_state(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::optional<std::uint64_t> id = parse_u64(trim(text.substr(0, colon)));
  std::string_view name = trim(text.substr(colon + 1));
  if (!id || name.empty()) return std::nullopt;
  return std::pair{*id, name};
}

// "100 Gb/sec (4X EDR)" gives 100. The first take_word moves `rest` on to the unit, and a rate in
// another unit gives nothing; what follows the unit is ignored.
std::optional<double> parse_port_rate(std::string_view text) {
  std::string_view rest = trim(text);
  std::string_view number = take_word(rest);
  if (take_word(rest) != "Gb/sec") return std::nullopt;
  return parse_decimal_fraction(number);
}

std::optional<std::uint64_t> parse_infiniband_counter(std::string_view text) {
  return parse_u64(trim(text));
}

Source read_infiniband(const Os& os, std::vector<InfinibandDevice>& out) {
  out.clear();
  Dir cls = os.open_dir("sys/class/infiniband");
  // errno has to be read before another call can change it. An absent class directory is a
  // successful read with no devices; other errors are failures.
  if (!cls.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  std::vector<DirEntry> devices;
  if (!os.list_dir(cls, devices)) return Source::unreadable_now();
  sort_by_name(devices);
  FirstFailure failure;
  std::string text;
  std::vector<DirEntry> ports;
  for (DirEntry& e : devices) {
    Dir dir = os.open_dir_at(cls, e.name);
    // The empty Dir lets the next check cover a device that won't open as well as one without a
    // ports directory.
    Dir ports_dir = dir.is_open() ? os.open_dir_at(dir, "ports") : Dir{};
    if (!ports_dir.is_open() || !os.list_dir(ports_dir, ports)) {
      failure.unreadable();
      continue;
    }
    InfinibandDevice d;
    // The name is moved away here, after its last use in opening the directory.
    d.name = std::move(e.name);
    auto attribute = [&](std::string_view name) -> std::optional<std::string> {
      std::optional<std::string_view> word = read_attribute(os, dir, name, text);
      if (!word) return std::nullopt;
      return std::string(*word);
    };
    d.board_id = attribute("board_id");
    d.firmware_version = attribute("fw_ver");
    d.hca_type = attribute("hca_type");
    for (const DirEntry& port : ports) {
      std::optional<std::uint64_t> number = numbered_name(port.name, "");
      // An entry whose name isn't a number is no port, and skipping it isn't a failure.
      if (!number) continue;
      Dir port_dir = os.open_dir_at(ports_dir, port.name);
      if (!port_dir.is_open()) {
        failure.unreadable();
        continue;
      }
      d.ports.push_back(read_port(os, port_dir, *number, text));
    }
    // Sorting by number puts port 2 before port 10, which name order would not.
    std::sort(d.ports.begin(), d.ports.end(),
              [](const InfinibandPort& a, const InfinibandPort& b) { return a.number < b.number; });
    out.push_back(std::move(d));
  }
  return failure.source;
}

}  // namespace platform

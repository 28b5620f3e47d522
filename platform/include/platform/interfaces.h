// The network interfaces of the machine: the entries of sys/class/net/, the
// byte counters in each interface's statistics/ directory, and the
// addresses the interface-address enumeration (getifaddrs) reports.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net_address.h"
#include "platform/os.h"

namespace platform {

// What the table knows of one interface.
struct InterfaceData {
  // Byte counters of the latest reading, and of the reading before it (equal
  // to the latest after the interface's first reading).
  std::uint64_t received = 0;
  std::uint64_t received_previous = 0;
  std::uint64_t transmitted = 0;
  std::uint64_t transmitted_previous = 0;
  // Each address at most once, in the order the enumeration reported them.
  std::vector<AddressEntry> addresses;
  // From the enumeration's link-layer entry; all zero without one.
  MacAddress mac{};
};

struct Interface {
  std::string name;
  InterfaceData data;
  // The kernel's interface index, from the link-layer entry of the latest
  // enumeration that reported one.
  std::optional<std::uint32_t> index;
};

// The value of a counter file: the leading ASCII decimal digits among its
// first 30 bytes, folded with wrap-around (a kernel writes at most 20).
// Reading stops at the first other byte; no digits give 0.
std::uint64_t parse_counter(std::string_view text);

// The interface table of one call. Not for sharing between threads.
class InterfaceTable {
 public:
  explicit InterfaceTable(const Os& os) : os_(os) {}

  enum class Unlisted { keep, remove };

  // One reading. Lists sys/class/net/: every entry whose name is valid UTF-8
  // is an interface, whatever kind of file it is. A listed interface new to
  // the table gets its counters as both latest and previous; one already
  // held moves its latest counters to previous and takes the new ones. A
  // counter file that cannot be read gives 0. An interface held but not
  // listed is kept as it was or, with `Unlisted::remove`, dropped. When the
  // directory cannot be listed nothing is added, dropped or counted.
  //
  // Then, whatever the listing gave, one enumeration of the interface
  // addresses. Its IPv4 and IPv6 addresses go to the interface named before
  // the first ':' of the label (eth0:1 is eth0), with the prefix length of
  // the netmask (0 when it is missing, of another family or not
  // contiguous); an interface for which it reports at least one address
  // takes them as its new list, any other keeps its list. A link-layer entry
  // whose name is exactly an interface's gives that interface its MAC
  // address (its first 6 bytes) and index. Other families, and names the
  // table does not hold, are ignored. A failed enumeration changes nothing.
  void refresh(Unlisted unlisted);

  // In the order of the kernel's interface indexes (the order `ip link`
  // shows), then, for interfaces whose index is unknown, by name.
  std::span<const Interface> interfaces() const { return interfaces_; }

 private:
  void read_listing(Unlisted unlisted);
  void read_counters(const Dir& dir, Interface& interface, bool first);
  void read_addresses();
  Interface* find(std::string_view name);

  const Os& os_;
  std::vector<Interface> interfaces_;
  // Scratch of a reading, kept for its capacity.
  std::vector<DirEntry> listing_;
  std::vector<Interface> merged_;
  std::vector<std::vector<AddressEntry>> fresh_addresses_;
  std::string path_;
  std::string text_;
};

}  // namespace platform

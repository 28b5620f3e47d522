#include "platform/interfaces.h"

#include <linux/if_packet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/text.h"

namespace platform {
namespace {

// Enough for any counter a kernel writes (20 digits) and its line feed.
constexpr std::size_t kCounterBytes = 30;

bool by_name(const Interface& a, const Interface& b) { return a.name < b.name; }

// Known indexes first, in ascending order; then the rest by name.
bool by_index(const Interface& a, const Interface& b) {
  if (a.index.has_value() != b.index.has_value()) return a.index.has_value();
  if (a.index != b.index) return a.index < b.index;
  return a.name < b.name;
}

// `size` bytes at `offset` into a socket address. The C library hands out
// these addresses as the generic type; reading their bytes needs no cast to
// the family's own struct.
std::span<const std::uint8_t> bytes_at(const sockaddr* address, std::size_t offset,
                                       std::size_t size) {
  return {reinterpret_cast<const std::uint8_t*>(address) + offset, size};
}

// The bytes of an IPv4 or IPv6 socket address; empty for any other family.
std::span<const std::uint8_t> ip_bytes(const sockaddr* address) {
  switch (address->sa_family) {
    case AF_INET:
      return bytes_at(address, offsetof(sockaddr_in, sin_addr), 4);
    case AF_INET6:
      return bytes_at(address, offsetof(sockaddr_in6, sin6_addr), 16);
    default:
      return {};
  }
}

// The entry of an IPv4 or IPv6 address with its netmask, which may be
// missing. A netmask of the other family says nothing of this address (and
// could give an IPv4 address a prefix of 128).
AddressEntry address_entry(const sockaddr* address, const sockaddr* netmask) {
  AddressEntry entry;
  entry.address.family =
      address->sa_family == AF_INET6 ? IpAddress::Family::v6 : IpAddress::Family::v4;
  std::span<const std::uint8_t> bytes = ip_bytes(address);
  std::copy(bytes.begin(), bytes.end(), entry.address.bytes.begin());
  if (netmask != nullptr && netmask->sa_family == address->sa_family) {
    entry.prefix_length = prefix_length(ip_bytes(netmask));
  }
  return entry;
}

// Gives the enumeration's list back to the seam that made it, on every path.
class AddressList {
 public:
  AddressList(const Os& os, ifaddrs* list) : os_(os), list_(list) {}
  ~AddressList() {
    if (list_ != nullptr) os_.freeifaddrs(list_);
  }
  AddressList(const AddressList&) = delete;
  AddressList& operator=(const AddressList&) = delete;
  const ifaddrs* head() const { return list_; }

 private:
  const Os& os_;
  ifaddrs* list_;
};

}  // namespace

std::uint64_t parse_counter(std::string_view text) {
  text = text.substr(0, kCounterBytes);
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  return fold_decimal(text.substr(0, digits));
}

void InterfaceTable::refresh(Unlisted unlisted) {
  // Both steps look interfaces up by name.
  std::sort(interfaces_.begin(), interfaces_.end(), by_name);
  read_listing(unlisted);
  read_addresses();
  std::sort(interfaces_.begin(), interfaces_.end(), by_index);
}

void InterfaceTable::read_listing(Unlisted unlisted) {
  Dir dir = os_.open_dir("sys/class/net");
  if (!os_.list_dir(dir, listing_)) return;
  std::erase_if(listing_, [](const DirEntry& e) { return !is_valid_utf8(e.name); });
  std::sort(listing_.begin(), listing_.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });

  // Both sides are in name order: one pass merges the listing into the
  // table. A directory lists a name once.
  merged_.clear();
  merged_.reserve(listing_.size());
  auto held = interfaces_.begin();
  // Passes over the held interfaces the listing skipped, while `skipped`.
  auto pass_unlisted = [&](auto skipped) {
    for (; held != interfaces_.end() && skipped(*held); ++held) {
      if (unlisted == Unlisted::keep) merged_.push_back(std::move(*held));
    }
  };
  for (DirEntry& entry : listing_) {
    pass_unlisted([&](const Interface& i) { return i.name < entry.name; });
    if (held != interfaces_.end() && held->name == entry.name) {
      read_counters(dir, *held, /*first=*/false);
      merged_.push_back(std::move(*held));
      ++held;
    } else {
      Interface added;
      added.name = std::move(entry.name);
      read_counters(dir, added, /*first=*/true);
      merged_.push_back(std::move(added));
    }
  }
  pass_unlisted([](const Interface&) { return true; });
  interfaces_.swap(merged_);
}

void InterfaceTable::read_counters(const Dir& dir, Interface& interface, bool first) {
  auto read = [&](std::string_view file) -> std::uint64_t {
    path_.assign(interface.name).append("/statistics/").append(file);
    // An unreadable file leaves the text empty: no digits, 0.
    os_.read_file_at(dir, path_, text_);
    return parse_counter(text_);
  };
  InterfaceData& data = interface.data;
  data.received_previous = data.received;
  data.transmitted_previous = data.transmitted;
  data.received = read("rx_bytes");
  data.transmitted = read("tx_bytes");
  if (first) {
    data.received_previous = data.received;
    data.transmitted_previous = data.transmitted;
  }
}

Interface* InterfaceTable::find(std::string_view name) {
  auto it = std::lower_bound(
      interfaces_.begin(), interfaces_.end(), name,
      [](const Interface& i, std::string_view n) { return std::string_view(i.name) < n; });
  return it != interfaces_.end() && it->name == name ? &*it : nullptr;
}

void InterfaceTable::read_addresses() {
  ifaddrs* head = nullptr;
  if (os_.getifaddrs(&head) != 0) return;
  AddressList list(os_, head);

  fresh_addresses_.resize(interfaces_.size());
  for (auto& set : fresh_addresses_) set.clear();

  for (const ifaddrs* a = list.head(); a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_name == nullptr) continue;
    std::string_view label = a->ifa_name;
    switch (a->ifa_addr->sa_family) {
      case AF_PACKET: {
        Interface* interface = find(label);
        if (interface == nullptr) break;
        sockaddr_ll link;
        std::memcpy(&link, a->ifa_addr, sizeof link);
        interface->data.mac = {};
        std::size_t length = std::min<std::size_t>(link.sll_halen, interface->data.mac.size());
        std::copy_n(link.sll_addr, length, interface->data.mac.begin());
        if (link.sll_ifindex > 0) interface->index = static_cast<std::uint32_t>(link.sll_ifindex);
        break;
      }
      case AF_INET:
      case AF_INET6: {
        Interface* interface = find(label.substr(0, label.find(':')));
        if (interface == nullptr) break;
        AddressEntry entry = address_entry(a->ifa_addr, a->ifa_netmask);
        auto& set = fresh_addresses_[static_cast<std::size_t>(interface - interfaces_.data())];
        if (std::find(set.begin(), set.end(), entry) == set.end()) set.push_back(entry);
        break;
      }
      default:
        break;
    }
  }

  for (std::size_t i = 0; i < interfaces_.size(); ++i) {
    if (!fresh_addresses_[i].empty()) interfaces_[i].data.addresses.swap(fresh_addresses_[i]);
  }
}

}  // namespace platform

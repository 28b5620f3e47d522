// The interface table fed an address enumeration built from the input, over
// the interfaces of a fixture tree (eth0 and lo): every address kept is
// well formed and kept once, every list the enumeration handed out is given
// back, and the table stays in index order.
#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "fuzz.h"
#include "ifaddrs_list.h"
#include "platform/interfaces.h"

namespace {

// Consumes the input a byte at a time; zero bytes once it is used up.
class Bytes {
 public:
  explicit Bytes(std::string_view input) : rest_(input) {}
  bool empty() const { return rest_.empty(); }
  std::uint8_t next() {
    if (rest_.empty()) return 0;
    auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  template <std::size_t N>
  std::array<std::uint8_t, N> take() {
    std::array<std::uint8_t, N> out{};
    for (auto& b : out) b = next();
    return out;
  }

 private:
  std::string_view rest_;
};

// An IPv6 address (16 bytes of the input) or an IPv4 one (4 bytes), as text.
std::string address_text(Bytes& in, bool v6) {
  char text[INET6_ADDRSTRLEN];
  if (v6) {
    inet_ntop(AF_INET6, in.take<16>().data(), text, sizeof text);
  } else {
    inet_ntop(AF_INET, in.take<4>().data(), text, sizeof text);
  }
  return text;
}

// One entry per four or more bytes: its kind, its label, then what it holds.
test::IfaddrsList list_from(Bytes& in) {
  static constexpr const char* kLabels[] = {"eth0", "lo", "eth0:1", "lo:x", "wlan0", "eth", ""};
  test::IfaddrsList list;
  for (int entries = 0; !in.empty() && entries < 32; ++entries) {
    std::uint8_t kind = in.next();
    std::string label = kLabels[in.next() % std::size(kLabels)];
    switch (kind % 6) {
      case 0:
      case 1: {
        // The netmask: of the address's family, of the other, or none.
        bool v6 = kind % 6 == 1;
        std::string address = address_text(in, v6);
        std::uint8_t mask_kind = in.next();
        std::string mask = address_text(in, mask_kind % 3 == 0 ? v6 : !v6);
        list.ip(label, address.c_str(), mask_kind % 3 == 2 ? nullptr : mask.c_str());
        break;
      }
      case 2: {
        std::vector<std::uint8_t> hardware(in.next() % 9);
        for (auto& b : hardware) b = in.next();
        list.packet(label, hardware, static_cast<std::int8_t>(in.next()));
        break;
      }
      case 3:
        list.other(label, AF_UNSPEC);
        break;
      default:
        list.other(label, static_cast<sa_family_t>(in.next()));
        break;
    }
  }
  return list;
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  Bytes in(input);
  // The listing comes from the fixture tree, the counters from memory.
  test::FakeOs os(test::fixture("network-ethernet-and-loopback"));
  for (const char* name : {"eth0", "lo"}) {
    for (const char* counter : {"rx_bytes", "tx_bytes"}) {
      os.files[std::string("sys/class/net/") + name + "/statistics/" + counter] = "1\n";
    }
  }
  test::IfaddrsAnswers answers;
  // The first byte fails the first or second enumeration, or neither.
  std::uint8_t failing = in.next() % 3;
  answers.lists.emplace_back(failing == 1 ? std::nullopt : std::optional(list_from(in)));
  answers.lists.emplace_back(failing == 2 ? std::nullopt : std::optional(list_from(in)));
  answers.install(os);

  platform::InterfaceTable table(os);
  table.refresh(platform::InterfaceTable::Unlisted::keep);
  table.refresh(platform::InterfaceTable::Unlisted::remove);

  check(answers.freed == answers.handed_out);
  auto interfaces = table.interfaces();
  check(interfaces.size() == 2);
  for (std::size_t i = 0; i < interfaces.size(); ++i) {
    const platform::Interface& interface = interfaces[i];
    if (i > 0) {
      const platform::Interface& before = interfaces[i - 1];
      check(before.index.has_value() >= interface.index.has_value());
      check(!interface.index || *before.index <= *interface.index);
    }
    check(!interface.index || *interface.index > 0);
    const auto& addresses = interface.data.addresses;
    for (std::size_t a = 0; a < addresses.size(); ++a) {
      const platform::AddressEntry& e = addresses[a];
      bool v4 = e.address.family == platform::IpAddress::Family::v4;
      check(e.prefix_length <= (v4 ? 32 : 128));
      if (v4) check(std::all_of(e.address.bytes.begin() + 4, e.address.bytes.end(),
                                [](std::uint8_t b) { return b == 0; }));
      check(std::count(addresses.begin(), addresses.end(), e) == 1);
    }
  }
}

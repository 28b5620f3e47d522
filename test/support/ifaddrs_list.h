// Canned answers of the interface-address enumeration (getifaddrs) for a
// FakeOs: lists built from address texts, handed out one per call, and a
// record of what the code under test gave back to freeifaddrs.
#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_os.h"

namespace test {

// One list of interface addresses, in the order entries are added.
class IfaddrsList {
 public:
  // An IPv4 or IPv6 address (by the text: one with ':' is IPv6) with its
  // netmask written as an address of either family, or none.
  IfaddrsList& ip(std::string label, const char* address, const char* netmask) {
    Node& node = add(std::move(label));
    node.address = socket_address(address);
    if (netmask != nullptr) node.netmask = socket_address(netmask);
    return *this;
  }
  // A link-layer entry with its hardware address and interface index.
  IfaddrsList& packet(std::string label, std::vector<std::uint8_t> hardware, int index) {
    Node& node = add(std::move(label));
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_ifindex = index;
    link.sll_halen = static_cast<unsigned char>(hardware.size());
    std::copy_n(hardware.begin(), std::min(hardware.size(), sizeof link.sll_addr), link.sll_addr);
    sockaddr_storage storage{};
    std::memcpy(&storage, &link, sizeof link);
    node.address = storage;
    return *this;
  }
  // An entry of another family, or (AF_UNSPEC with no address) of none.
  IfaddrsList& other(std::string label, sa_family_t family) {
    Node& node = add(std::move(label));
    if (family != AF_UNSPEC) {
      sockaddr_storage storage{};
      storage.ss_family = family;
      node.address = storage;
    }
    return *this;
  }

  // The list as getifaddrs hands it out; valid while this object lives
  // unchanged.
  ifaddrs* head() {
    ifaddrs* next = nullptr;
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
      it->entry = {};
      it->entry.ifa_next = next;
      it->entry.ifa_name = it->label.data();
      it->entry.ifa_addr = it->address ? reinterpret_cast<sockaddr*>(&*it->address) : nullptr;
      it->entry.ifa_netmask = it->netmask ? reinterpret_cast<sockaddr*>(&*it->netmask) : nullptr;
      next = &it->entry;
    }
    return next;
  }

 private:
  struct Node {
    ifaddrs entry{};
    std::string label;
    std::optional<sockaddr_storage> address;
    std::optional<sockaddr_storage> netmask;
  };

  Node& add(std::string label) {
    nodes_.emplace_back();
    nodes_.back().label = std::move(label);
    return nodes_.back();
  }

  static sockaddr_storage socket_address(const char* text) {
    sockaddr_storage storage{};
    if (std::strchr(text, ':') != nullptr) {
      sockaddr_in6 in6{};
      in6.sin6_family = AF_INET6;
      in6.sin6_scope_id = 2;  // never part of the text form
      if (inet_pton(AF_INET6, text, &in6.sin6_addr) != 1) throw std::invalid_argument(text);
      std::memcpy(&storage, &in6, sizeof in6);
    } else {
      sockaddr_in in{};
      in.sin_family = AF_INET;
      if (inet_pton(AF_INET, text, &in.sin_addr) != 1) throw std::invalid_argument(text);
      std::memcpy(&storage, &in, sizeof in);
    }
    return storage;
  }

  std::deque<Node> nodes_;
};

// The answers of successive getifaddrs calls: the n-th call gets the n-th
// list, later calls the last; an absent list fails the call.
class IfaddrsAnswers {
 public:
  std::vector<std::optional<IfaddrsList>> lists;
  std::vector<ifaddrs*> handed_out;
  std::vector<ifaddrs*> freed;

  void install(FakeOs& os) {
    os.getifaddrs_fn = [this](ifaddrs** out) {
      std::size_t n = calls_++;
      std::optional<IfaddrsList>* list =
          lists.empty() ? nullptr : &lists[std::min(n, lists.size() - 1)];
      if (list == nullptr || !*list) {
        errno = ENOMEM;
        return -1;
      }
      *out = (*list)->head();
      if (*out != nullptr) handed_out.push_back(*out);
      return 0;
    };
    os.freeifaddrs_fn = [this](ifaddrs* list) { freed.push_back(list); };
  }

  std::size_t calls() const { return calls_; }

 private:
  std::size_t calls_ = 0;
};

}  // namespace test

// The bytes of a routing-socket dump as the kernel writes them, for tests
// of its parser and of the readers that take one through the seam.
#pragma once

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace test {

// Builds a dump: RTM_NEWLINK messages, each with its attributes, then
// NLMSG_DONE.
class Dump {
 public:
  // Starts an RTM_NEWLINK message.
  Dump& link(int index, unsigned short type, unsigned flags) {
    finish();
    start_ = bytes_.size();
    struct nlmsghdr h {};
    h.nlmsg_type = RTM_NEWLINK;
    append(&h, sizeof h);
    struct ifinfomsg info {};
    info.ifi_index = index;
    info.ifi_type = type;
    info.ifi_flags = flags;
    append(&info, sizeof info);
    return *this;
  }
  Dump& attr(unsigned short type, const void* data, std::size_t size) {
    struct rtattr a {};
    a.rta_type = type;
    a.rta_len = static_cast<unsigned short>(sizeof a + size);
    append(&a, sizeof a);
    append(data, size);
    pad();
    return *this;
  }
  Dump& text(unsigned short type, const std::string& s) { return attr(type, s.c_str(), s.size() + 1); }
  Dump& u32(unsigned short type, std::uint32_t v) { return attr(type, &v, sizeof v); }
  Dump& u8(unsigned short type, std::uint8_t v) { return attr(type, &v, sizeof v); }
  Dump& done() {
    finish();
    struct nlmsghdr h {};
    h.nlmsg_len = sizeof h + 4;
    h.nlmsg_type = NLMSG_DONE;
    append(&h, sizeof h);
    bytes_.append(4, '\0');
    return *this;
  }
  std::string bytes() {
    finish();
    return bytes_;
  }

 private:
  void append(const void* data, std::size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
  }
  void pad() { bytes_.append((4 - bytes_.size() % 4) % 4, '\0'); }
  void finish() {
    if (start_ == std::string::npos) return;
    std::uint32_t len = static_cast<std::uint32_t>(bytes_.size() - start_);
    std::memcpy(bytes_.data() + start_, &len, sizeof len);
    start_ = std::string::npos;
  }
  std::string bytes_;
  std::size_t start_ = std::string::npos;
};

}  // namespace test

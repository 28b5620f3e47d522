// /proc/net/udp and udp6: the "tx_queue:rx_queue" column added up.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "fake_os.h"
#include "platform/net_udp.h"

namespace {

using Queues = std::pair<std::uint64_t, std::uint64_t>;

// The parser wants a heading line before the sockets: the table below has the same socket line
// with and without one.
constexpr const char* kHeader =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref "
    "pointer drops\n";

TEST(NetUdp, ParseTable) {
  struct Case {
    std::string text;
    std::optional<Queues> queues;
  };
  // The fifth column holds both queues in hexadecimal: 00000010:00000a00 is 16 bytes to send and
  // 2,560 received.
  const std::string a =
      "  235: 3500007F:0035 00000000:0000 07 00000010:00000a00 00:00000000 00000000   101        0 20283 2 "
      "0000000000000000 0\n";
  const std::string b =
      "  318: 00000000:0088 00000000:0000 07 000000FF:00000001 00:00000000 00000000     0        0 21011 2 "
      "0000000000000000 0\n";
  // Sums run over all sockets: 0x10 + 0xFF is 0x10F and 0xa00 + 1 is 0xa01. A sum that would
  // overflow stays at UINT64_MAX instead of wrapping to 0. A heading alone is a valid zero, while
  // one bad column makes the whole result nullopt, not a partial sum.
  const Case cases[] = {
      {kHeader + a, Queues{0x10, 0xa00}},
      {kHeader + a + "\n" + b, Queues{0x10F, 0xa01}},
      {kHeader, Queues{0, 0}},
      {"  sl  local_address\n1: 0:0 0:0 07 ffffffffffffffff:0\n2: 0:0 0:0 07 1:0\n", Queues{UINT64_MAX, 0}},
      {a, std::nullopt},  // no header
      {"", std::nullopt},
      {kHeader + std::string("  1: 0:0 0:0 07\n"), std::nullopt},
      {kHeader + std::string("  1: 0:0 0:0 07 00000010\n"), std::nullopt},
      {kHeader + std::string("  1: 0:0 0:0 07 0000001g:0\n"), std::nullopt},
      {kHeader + std::string("  1: 0:0 0:0 07 1:2:3\n"), std::nullopt},
      {kHeader + std::string("  1: 0:0 0:0 07 :2\n"), std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<platform::UdpQueues> q = platform::parse_net_udp(c.text);
    // Once both sides are known to agree on having a value, the test of q alone makes it right to
    // dereference the expected one too.
    ASSERT_EQ(q.has_value(), c.queues.has_value()) << c.text;
    if (q) {
      EXPECT_EQ((Queues{q->tx, q->rx}), *c.queues) << c.text;
    }
  }
}

TEST(NetUdp, ReadsBothFilesMissingAndMalformed) {
  using State = platform::Source::State;
  std::string text;
  std::optional<platform::UdpQueues> q;
  test::FakeOs os(test::fixture("proc-counter-families"));
  ASSERT_TRUE(platform::read_net_udp(os, text, q).ok());
  EXPECT_EQ((Queues{q->tx, q->rx}), (Queues{0x110, 0xa02}));
  // The same q again: the result must replace the sums of udp, not add to them.
  ASSERT_TRUE(platform::read_net_udp6(os, text, q).ok());
  EXPECT_EQ((Queues{q->tx, q->rx}), (Queues{3, 4}));

  test::FakeOs old(test::fixture("proc-counter-families-old-kernel"));
  // q still holds 3 and 4 from the read before, so the check below shows that a failed read resets
  // it.
  platform::Source missing = platform::read_net_udp6(old, text, q);
  EXPECT_EQ(missing.state, State::unreadable);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_FALSE(q.has_value());
  test::FakeOs bad;
  bad.files["proc/net/udp"] = "garbage\n";
  EXPECT_EQ(platform::read_net_udp(bad, text, q).state, State::malformed);
}

}  // namespace

// sys/class/infiniband/: adapters, their ports' state, rate and counters.
#include "platform/infiniband.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using platform::InfinibandDevice;

// A missing counter gives nullopt, which keeps it apart from a counter that stands at 0.
std::optional<std::uint64_t> counter(const std::vector<platform::InfinibandCounter>& list,
                                     std::string_view name) {
  for (const auto& c : list) {
    if (c.name == name) return c.value;
  }
  return std::nullopt;
}

TEST(Infiniband, AdapterOfAServer) {
  test::FakeOs os(test::fixture("server-storage"));
  std::vector<InfinibandDevice> out;
  ASSERT_TRUE(platform::read_infiniband(os, out).ok());
  ASSERT_EQ(out.size(), 2u);
  const InfinibandDevice& d = out[0];
  EXPECT_EQ(d.name, "mlx5_0");
  EXPECT_EQ(d.board_id, "MT_0000000010");
  EXPECT_EQ(d.firmware_version, "16.35.2000");
  EXPECT_EQ(d.hca_type, "MT4119");
  ASSERT_EQ(d.ports.size(), 2u);
  const auto& up = d.ports[0];
  EXPECT_EQ(up.number, 1u);
  EXPECT_EQ(up.state_id, 4u);
  EXPECT_EQ(up.state, "ACTIVE");
  EXPECT_EQ(up.physical_state_id, 5u);
  EXPECT_EQ(up.physical_state, "LinkUp");
  EXPECT_EQ(up.rate_gbps, 100.0);
  // Compare the second port, which has 20: a counter whose text is no number is left out of the
  // list, not stored as 0.
  EXPECT_EQ(up.counters.size(), 21u);
  EXPECT_EQ(counter(up.counters, "port_rcv_data"), 8008u);  // as written, in units of 4 octets
  EXPECT_EQ(counter(up.counters, "VL15_dropped"), 21021u);
  EXPECT_TRUE(up.counters_ext.empty());
  const auto& down = d.ports[1];
  EXPECT_EQ(down.state, "DOWN");
  EXPECT_EQ(down.physical_state_id, 3u);
  EXPECT_EQ(down.rate_gbps, 2.5);
  // "N/A (no PMA)" is no count.
  EXPECT_EQ(counter(down.counters, "VL15_dropped"), std::nullopt);
  EXPECT_EQ(down.counters.size(), 20u);
  // An older adapter's 64-bit counters, beside its 32-bit ones.
  const InfinibandDevice& qib = out[1];
  EXPECT_EQ(qib.name, "qib0");
  ASSERT_EQ(qib.ports.size(), 1u);
  EXPECT_EQ(qib.ports[0].rate_gbps, 40.0);
  EXPECT_EQ(qib.ports[0].counters.size(), 6u);
  // The value is above 4294967295, the most 32 bits can hold, so a narrower type anywhere on the
  // way would change it.
  EXPECT_EQ(counter(qib.ports[0].counters_ext, "port_rcv_data_64"), 300000000003u);
  EXPECT_EQ(counter(qib.ports[0].counters_ext, "port_xmit_packets_64"), 800000000008u);
  EXPECT_EQ(qib.ports[0].counters_ext.size(), 8u);
}

// A state needs both a number before the colon and a name after it, with blanks around either
// dropped: " 2 :  INIT " gives 2 and INIT, but "4:" gives nothing. In these tables an empty pair
// of braces stands for nullopt.
TEST(Infiniband, StateRateAndCounterTexts) {
  struct State {
    const char* text;
    std::optional<std::uint64_t> id;
    const char* name;
  };
  const State states[] = {
      {"4: ACTIVE\n", 4, "ACTIVE"},       {"5: LinkUp\n", 5, "LinkUp"},
      {"1:DOWN", 1, "DOWN"},              {" 2 :  INIT \n", 2, "INIT"},
      {"ACTIVE\n", {}, ""},               {"4:\n", {}, ""},
      {"x: ACTIVE\n", {}, ""},            {"", {}, ""},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.text);
    auto parsed = platform::parse_port_state(s.text);
    EXPECT_EQ(parsed.has_value(), s.id.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->first, *s.id);
      EXPECT_EQ(parsed->second, s.name);
    }
  }
  // The unit must be Gb/sec. "10 Mb/sec" is refused rather than converted to 0.01, and the lane
  // and speed note in parentheses may be absent.
  struct Rate {
    const char* text;
    std::optional<double> gbps;
  };
  const Rate rates[] = {
      {"100 Gb/sec (4X EDR)\n", 100.0}, {"2.5 Gb/sec (1X SDR)\n", 2.5}, {"56 Gb/sec (4X FDR)", 56.0},
      {"200 Gb/sec\n", 200.0},          {"10 Mb/sec\n", {}},            {"Gb/sec\n", {}},
      {"-1 Gb/sec\n", {}},              {"", {}},
  };
  for (const auto& r : rates) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(platform::parse_port_rate(r.text), r.gbps);
  }
  // The whole text must be an integer, so "1.5" gives nothing rather than 1.
  struct Count {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  const Count counts[] = {
      {"123\n", 123}, {"0", 0}, {"N/A (no PMA)\n", {}}, {"4294967295\n", 4294967295u}, {"1.5\n", {}},
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::parse_infiniband_counter(c.text), c.value);
  }
}

// A machine without the class directory is an ordinary case: the reading succeeds with no devices.
// A directory that is there but cannot be opened is a failure.
TEST(Infiniband, MissingClassAndFailures) {
  test::FakeOs none;
  std::vector<InfinibandDevice> out;
  EXPECT_TRUE(platform::read_infiniband(none, out).ok());
  EXPECT_TRUE(out.empty());

  struct Case {
    const char* fail;
    bool ok;
    std::size_t devices;
  };
  // A failure below the class directory makes the result not ok but still leaves devices in the
  // output: one when the port list of mlx5_0 fails, both when just its port 2 does.
  const Case cases[] = {
      {"open sys/class/infiniband", false, 0},
      {"list sys/class/infiniband/mlx5_0/ports", false, 1},
      {"open sys/class/infiniband/mlx5_0/ports/2", false, 2},
      // A port's counters directory is optional (an iWARP adapter has none).
      {"open sys/class/infiniband/mlx5_0/ports/1/counters", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    test::FakeOs os(test::fixture("server-storage"));
    os.fail = c.fail;
    // The same vector serves all the cases, so each reading must replace its content. The second
    // case leaves one device and the third expects 2; appending would give 3.
    EXPECT_EQ(platform::read_infiniband(os, out).ok(), c.ok);
    EXPECT_EQ(out.size(), c.devices);
  }
}

}  // namespace

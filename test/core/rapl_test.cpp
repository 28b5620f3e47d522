// sys/class/powercap: the RAPL zones in joules; an energy_uj for root only
// (EACCES) leaves the zone's figure absent and fails nothing.
#include "platform/powercap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "counters.h"
#include "fake_os.h"

namespace {

namespace sc = system_info_counters;

// Asks for the rapl group alone, so the failures counted by the tests can come from no other
// group.
sc::Counters read_zones(const platform::Os& os) {
  sc::Groups g;
  g.add(sc::Group::rapl);
  return sc::read_counters(os, g, {});
}

// Builds a new system at every call, so files and failures set on one do not carry over to
// another.
std::unique_ptr<test::FakeOs> laptop() { return std::make_unique<test::FakeOs>(test::fixture("laptop-sensors")); }

TEST(Rapl, ZonesOfALaptop) {
  sc::Counters c = read_zones(*laptop());
  EXPECT_TRUE(c.failures.empty());
  ASSERT_TRUE(c.rapl);
  struct Zone {
    const char* zone;
    const char* name;
    double joules;
  };
  // By directory name; intel-rapl and intel-rapl-mmio are control types.
  const Zone zones[] = {
      {"intel-rapl-mmio:0", "package-0", 72741833019 / 1e6},
      {"intel-rapl:0", "package-0", 72742405313 / 1e6},
      {"intel-rapl:0:0", "core", 21893472049 / 1e6},
      {"intel-rapl:0:1", "uncore", 1031546 / 1e6},
      {"intel-rapl:0:2", "dram", 5817361234 / 1e6},
      {"intel-rapl:1", "psys", 118302218452 / 1e6},
  };
  // The order is by bytes: '-' sorts before ':', which puts intel-rapl-mmio:0 ahead of
  // intel-rapl:0. The size is asserted first because at(i) would throw on a shorter list.
  ASSERT_EQ(c.rapl->size(), std::size(zones));
  for (std::size_t i = 0; i < std::size(zones); ++i) {
    SCOPED_TRACE(zones[i].zone);
    EXPECT_EQ(c.rapl->at(i).zone, zones[i].zone);
    EXPECT_EQ(c.rapl->at(i).name, zones[i].name);
    EXPECT_EQ(c.rapl->at(i).joules, zones[i].joules);
  }
}

TEST(Rapl, EnergyTexts) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> uj;
  };
  // Blanks around the digits are accepted, but any sign is refused, even a plus, and so is a
  // fraction.
  const Case cases[] = {
      {"72742405313\n", 72742405313}, {"0\n", 0}, {" 5 ", 5},  {"+5\n", std::nullopt},
      {"-1\n", std::nullopt},         {"1.5\n", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::parse_energy_uj(c.text), c.uj);
    auto os = laptop();
    // The same text now goes through the whole reading, in place of the figure of the zone at
    // index 1.
    os->files["sys/class/powercap/intel-rapl:0/energy_uj"] = c.text;
    std::vector<platform::RaplZone> zones;
    platform::Source source = platform::read_rapl_zones(*os, zones);
    EXPECT_EQ(source.state, c.uj ? platform::Source::State::read : platform::Source::State::malformed);
    // A malformed figure costs the zone only its joules: all six zones stay listed, and the next
    // one keeps its own figure.
    ASSERT_EQ(zones.size(), 6u);
    EXPECT_EQ(zones[1].energy_microjoules, c.uj);
    EXPECT_EQ(zones[2].energy_microjoules, 21893472049u);
  }
}

// energy_uj is mode 0400 on kernels since 5.10: read by another user it
// fails with EACCES, which is no failure, the zone kept without joules.
TEST(Rapl, UnreadableFiles) {
  struct Case {
    const char* fail;
    int error;
    bool fails;
    std::size_t zones;
    bool joules;
  };
  // What an error means depends on the file. On energy_uj, EACCES, EPERM and ENOENT count as no
  // figure, while EIO is reported, yet the zone stays in each case. A zone whose name cannot be
  // read is dropped, which leaves five. A missing powercap directory means no zones and no
  // failure, but EACCES on it is a failure.
  const Case cases[] = {
      {"read sys/class/powercap/intel-rapl:0/energy_uj", EACCES, false, 6, false},
      {"read sys/class/powercap/intel-rapl:0/energy_uj", EPERM, false, 6, false},
      {"read sys/class/powercap/intel-rapl:0/energy_uj", ENOENT, false, 6, false},
      {"read sys/class/powercap/intel-rapl:0/energy_uj", EIO, true, 6, false},
      {"read sys/class/powercap/intel-rapl:0/name", EIO, true, 5, true},
      {"open sys/class/powercap", ENOENT, false, 0, true},
      {"open sys/class/powercap", EACCES, true, 0, true},
      {"list sys/class/powercap", EIO, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    SCOPED_TRACE(c.error);
    // Both readings below need a system of their own with the same failure set.
    auto failing = [&] {
      auto os = laptop();
      os->fail = c.fail;
      os->fail_errno = c.error;
      return os;
    };
    std::vector<platform::RaplZone> zones;
    // The system is a temporary that ends with this statement, so nothing in zones may refer to
    // it.
    platform::Source source = platform::read_rapl_zones(*failing(), zones);
    EXPECT_EQ(source.ok(), !c.fails);
    if (c.fails) {
      EXPECT_EQ(source.error, c.error);
    }
    ASSERT_EQ(zones.size(), c.zones);
    // With five zones index 1 would be another zone, and with none it would be out of range. The
    // joules column is thus checked for full lists only.
    if (c.zones == 6) {
      EXPECT_EQ(zones[1].zone, "intel-rapl:0");
      EXPECT_EQ(zones[1].energy_microjoules.has_value(), c.joules);
    }
    sc::Counters counters = read_zones(*failing());
    // The list is present even when the reading failed, possibly with no entries; the failure is
    // told separately.
    ASSERT_TRUE(counters.rapl);
    EXPECT_EQ(counters.rapl->size(), c.zones);
    ASSERT_EQ(counters.failures.size(), c.fails ? 1u : 0u);
    if (c.fails) {
      EXPECT_EQ(counters.failures[0].group, "rapl");
      // Names the directory, with a leading slash, even when a single file below it failed.
      EXPECT_EQ(counters.failures[0].path, "/sys/class/powercap");
    }
  }
}

}  // namespace

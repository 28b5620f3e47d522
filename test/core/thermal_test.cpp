/*
 * Checks the readers of sysfs thermal data, from single values up to whole trees. Two tables cover
 * the text parsing: integers, and the number at the end of an entry's name. The rest run
 * read_thermal over a fake system, first on an intact laptop fixture, then with one file failing
 * or garbled, then with no thermal tree. Each injected failure gets a new FakeOs, so none carries
 * over into the next case.
 */
#include "platform/thermal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using std::nullopt;

TEST(SysfsInteger, Parse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  // A single final line feed is accepted, but no other blank and no plus sign. The limits are
  // those of 64 signed bits: 9223372036854775808 is one above the largest value and gives nothing,
  // while the smallest value still parses.
  const Case cases[] = {
      {"27800\n", 27800},  {"-2500\n", -2500}, {"0", 0},
      {"+5\n", nullopt},   {" 5\n", nullopt},  {"5 \n", nullopt},
      {"5\n\n", nullopt},  {"", nullopt},      {"\n", nullopt},
      {"1.5", nullopt},    {"x", nullopt},     {"9223372036854775808", nullopt},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::parse_sysfs_integer(c.text), c.expected) << c.text;
}

TEST(ClassEntryNumber, Parse) {
  struct Case {
    const char* name;
    std::optional<std::string_view> expected;
  };
  // The number comes back as text, and all that follows the prefix must be digits:
  // "thermal_zone1a" gives nothing rather than "1".
  const Case cases[] = {
      {"thermal_zone0", "0"}, {"thermal_zone12", "12"}, {"thermal_zone", nullopt},
      {"thermal_zonex", nullopt}, {"thermal_zone1a", nullopt}, {"cooling_device0", nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::class_entry_number(c.name, "thermal_zone"), c.expected) << c.name;
  }
}

TEST(Thermal, LaptopZonesAndCoolingDevices) {
  test::FakeOs os(test::fixture("laptop-sensors"));
  std::vector<platform::ThermalZone> zones;
  std::vector<platform::CoolingDevice> devices;
  ASSERT_TRUE(platform::read_thermal(os, zones, devices).ok());
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[0].zone, "0");
  EXPECT_EQ(zones[0].type, "acpitz");
  // Temperatures stay in thousandths of a degree, so 27800 is 27.8 °C.
  EXPECT_EQ(zones[0].temp_millicelsius, 27800);
  EXPECT_EQ(zones[0].policy, "step_wise");
  EXPECT_EQ(zones[0].mode, "enabled");
  EXPECT_EQ(zones[1].type, "x86_pkg_temp");
  EXPECT_EQ(zones[1].temp_millicelsius, 34300);
  EXPECT_EQ(zones[1].policy, "user_space");
  // Below zero is a valid reading: -2500 is -2.5 °C and must not be taken for an error.
  EXPECT_EQ(zones[2].temp_millicelsius, -2500);
  // The mode is optional, and a zone without one is still listed.
  EXPECT_EQ(zones[2].mode, nullopt);

  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "0");
  EXPECT_EQ(devices[0].type, "Processor");
  EXPECT_EQ(devices[0].cur_state, 0);
  EXPECT_EQ(devices[0].max_state, 10);
  EXPECT_EQ(devices[1].type, "TCC Offset");
  EXPECT_EQ(devices[1].cur_state, 5);
  EXPECT_EQ(devices[1].max_state, 63);
}

TEST(Thermal, EntriesWithoutTheirFiguresAreLeftOut) {
  struct Case {
    const char* fail;
    std::vector<std::string> zones;
    std::vector<std::string> devices;
  };
  // The cases show which files an entry cannot do without: a zone needs temp and type but not
  // policy, and a cooling device needs max_state. Entries that remain keep their own numbers, so
  // losing zone 1 leaves "0" and "2".
  const Case cases[] = {
      {"read sys/class/thermal/thermal_zone1/temp", {"0", "2"}, {"0", "1"}},
      {"read sys/class/thermal/thermal_zone0/type", {"1", "2"}, {"0", "1"}},
      {"read sys/class/thermal/thermal_zone0/policy", {"0", "1", "2"}, {"0", "1"}},
      {"read sys/class/thermal/cooling_device0/max_state", {"0", "1", "2"}, {"1"}},
      {"open sys/class/thermal/cooling_device1", {"0", "1", "2"}, {"0"}},
  };
  for (const Case& c : cases) {
    test::FakeOs os(test::fixture("laptop-sensors"));
    os.fail = c.fail;
    std::vector<platform::ThermalZone> zones;
    std::vector<platform::CoolingDevice> devices;
    // Leaving out an entry is not a failure of the source, which still reports ok.
    ASSERT_TRUE(platform::read_thermal(os, zones, devices).ok()) << c.fail;
    std::vector<std::string> got_zones, got_devices;
    for (const auto& z : zones) got_zones.push_back(z.zone);
    for (const auto& d : devices) got_devices.push_back(d.name);
    EXPECT_EQ(got_zones, c.zones) << c.fail;
    EXPECT_EQ(got_devices, c.devices) << c.fail;
  }
  // A garbled temperature counts as none.
  test::FakeOs os(test::fixture("laptop-sensors"));
  // An entry in os.files stands in for the fixture's file at that path. "hot" is no integer, so
  // zone 2 goes and two of the three zones remain.
  os.files["sys/class/thermal/thermal_zone2/temp"] = "hot\n";
  std::vector<platform::ThermalZone> zones;
  std::vector<platform::CoolingDevice> devices;
  platform::read_thermal(os, zones, devices);
  EXPECT_EQ(zones.size(), 2u);
}

TEST(Thermal, NoThermalClass) {
  test::FakeOs os;
  // Both lists start with one element so that the checks below show they are cleared on failure.
  std::vector<platform::ThermalZone> zones(1);
  std::vector<platform::CoolingDevice> devices(1);
  // With no thermal directory the source is unreadable with ENOENT, rather than ok with empty
  // lists.
  platform::Source source = platform::read_thermal(os, zones, devices);
  EXPECT_EQ(source.state, platform::Source::State::unreadable);
  EXPECT_EQ(source.error, ENOENT);
  EXPECT_TRUE(zones.empty());
  EXPECT_TRUE(devices.empty());
}

}  // namespace

/*
 * Checks how hwmon sensor files become chips and attributes, in two layers. The first three tests
 * feed plain text to the parsers for file names, values and chip names, through tables of cases.
 * The others run read_hwmon on a FakeOs, mostly over a fixture tree, and look up what it stored
 * with find and value_of. Failures are staged by naming one operation of the FakeOs before the
 * reading starts.
 */
#include "platform/hwmon.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using std::nullopt;

// A name splits at its first run of digits: the type comes before it, and what follows the next
// underscore is the property, later underscores included. So temp1_crit_alarm gives temp, 1 and
// crit_alarm, while pwm1 has an empty property. The right shape is not enough: freq1_input differs
// from temp1_input in its type alone and is refused.
TEST(HwmonFileNames, Split) {
  struct Case {
    const char* name;
    // nullopt means the name must be refused. The number stays text, and an absent property is an
    // empty string, not a missing element.
    std::optional<std::vector<std::string>> expected;  // type, number, property
  };
  const Case cases[] = {
      {"temp1_input", std::vector<std::string>{"temp", "1", "input"}},
      {"temp1_crit_alarm", std::vector<std::string>{"temp", "1", "crit_alarm"}},
      {"in10_min", std::vector<std::string>{"in", "10", "min"}},
      {"temp1_auto_point2_pwm", std::vector<std::string>{"temp", "1", "auto_point2_pwm"}},
      {"pwm1", std::vector<std::string>{"pwm", "1", ""}},
      {"cpu0_vid", std::vector<std::string>{"cpu", "0", "vid"}},
      {"intrusion0_alarm", std::vector<std::string>{"intrusion", "0", "alarm"}},
      // Chip-wide attributes have no number: they count as sensor 0.
      {"beep_enable", std::vector<std::string>{"beep_enable", "0", ""}},
      {"update_interval", std::vector<std::string>{"update_interval", "0", ""}},
      {"vrm", std::vector<std::string>{"vrm", "0", ""}},
      {"temp_input", nullopt},  // the type runs to the first digit: "temp_input"
      {"freq1_input", nullopt},
      {"name", nullopt},
      {"uevent", nullopt},
      {"temp1x", nullopt},
      {"temp1_", nullopt},
      {"Temp1_input", nullopt},
      {"", nullopt},
  };
  for (const Case& c : cases) {
    std::optional<platform::SensorFileName> got = platform::parse_sensor_file_name(c.name);
    // A mismatch ends the test here, so past the next line both optionals hold a value and can be
    // dereferenced.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(std::string(got->type), (*c.expected)[0]) << c.name;
    EXPECT_EQ(std::string(got->number), (*c.expected)[1]) << c.name;
    EXPECT_EQ(std::string(got->property), (*c.expected)[2]) << c.name;
  }
}

// The whole text must be a plain decimal number, with an optional minus sign, fraction and final
// newline. Anything else gives nullopt, not a partial value: "12 34" is not 12. Values keep the
// scale of the file, so 45000 stays 45000.
TEST(HwmonValues, Parse) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"45000\n", 45000}, {"-1500\n", -1500}, {"0", 0},        {"1.5\n", 1.5},
      {"  4000 \n", nullopt}, {"0x10\n", nullopt}, {"1e3", nullopt}, {"+5", nullopt},
      {"-", nullopt},     {"--1", nullopt},   {"", nullopt},   {"\n", nullopt},
      {"nan", nullopt},   {"12 34", nullopt},
  };
  // Both sides are optionals, so a refused text cannot pass for a reading of 0. Exact comparison
  // of doubles works because 1.5 and these whole numbers have exact binary forms.
  for (const Case& c : cases) EXPECT_EQ(platform::parse_sensor_value(c.text), c.expected) << c.text;
}

TEST(HwmonChipNames, FromDevicePathThenNameThenDirectory) {
  struct Case {
    const char* what;
    std::optional<std::string_view> device;
    // An absent name and an empty one are different inputs with the same effect: both send the
    // choice on to the directory.
    std::optional<std::string_view> name;
    std::string_view chip_path;
    const char* expected;
  };
  const Case cases[] = {
      {"platform device", "/sys/devices/platform/coretemp.0", "coretemp", "/x/hwmon0",
       "platform_coretemp_0"},
      {"PCI device: colons kept", "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0", "amdgpu",
       "/x/hwmon2", "0000:00:01_0_0000:01:00_0"},
      {"upper case and blanks", "/sys/devices/Virtual Bus/My-Dev.1", nullopt, "/x/hwmon0",
       "virtual_bus_my_dev_1"},
      {"parent cleans to nothing", "/sys/devices/.../dev0", nullopt, "/x/hwmon0", "dev0"},
      {"device cleans to nothing: the name", "/sys/devices/platform/...", "acpitz", "/x/hwmon0",
       "acpitz"},
      {"no device: the name, cleaned", nullopt, "My Chip-1", "/x/hwmon0", "my_chip_1"},
      {"no device, empty name: the directory", nullopt, "", "/sys/devices/virtual/hwmon/hwmon3",
       "hwmon3"},
      {"nothing at all", nullopt, nullopt, "/sys/devices/virtual/hwmon/hwmon4", "hwmon4"},
      {"nothing usable", nullopt, "__", "/...", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::hwmon_chip(c.device, c.name, c.chip_path), c.expected) << c.what;
  }
}

// Returns the first match as a pointer into chip.attributes, valid while that vector stays
// unchanged, or nullptr. The sensor is type and number together, as in temp1.
const platform::HwmonAttribute* find(const platform::HwmonChip& chip, std::string_view sensor,
                                     std::string_view property) {
  for (const auto& a : chip.attributes) {
    if (a.sensor == sensor && a.property == property) return &a;
  }
  return nullptr;
}

// Gives nullopt both for a missing attribute and for one without a number, such as a label; use
// find to tell the two apart.
std::optional<double> value_of(const platform::HwmonChip& chip, std::string_view sensor,
                               std::string_view property) {
  const platform::HwmonAttribute* a = find(chip, sensor, property);
  return a ? a->value : nullopt;
}

TEST(Hwmon, LaptopChips) {
  test::FakeOs os(test::fixture("laptop-sensors"));
  std::vector<platform::HwmonChip> chips;
  ASSERT_TRUE(platform::read_hwmon(os, chips).ok());
  ASSERT_EQ(chips.size(), 4u);
  EXPECT_EQ(chips[0].chip, "platform_coretemp_0");
  EXPECT_EQ(chips[1].chip, "platform_nct6775_656");
  EXPECT_EQ(chips[2].chip, "0000:00:01_0_0000:01:00_0");
  EXPECT_EQ(chips[3].chip, "acpitz");
  EXPECT_EQ(chips[0].chip_name, "coretemp");
  EXPECT_EQ(chips[3].chip_name, "acpitz");

  const platform::HwmonChip& coretemp = chips[0];
  EXPECT_EQ(coretemp.attributes.size(), 10u);  // five files for each of two sensors
  EXPECT_EQ(value_of(coretemp, "temp1", "input"), 45000);
  EXPECT_EQ(value_of(coretemp, "temp1", "crit"), 100000);
  EXPECT_EQ(value_of(coretemp, "temp2", "crit_alarm"), 1);
  ASSERT_NE(find(coretemp, "temp1", "label"), nullptr);
  EXPECT_EQ(find(coretemp, "temp1", "label")->label, "Package id 0");
  // A label is text, so it is kept in its own field and leaves the value empty.
  EXPECT_EQ(find(coretemp, "temp1", "label")->value, nullopt);

  const platform::HwmonChip& nct = chips[1];
  EXPECT_EQ(value_of(nct, "in0", "input"), 1032);
  EXPECT_EQ(value_of(nct, "fan1", "target"), 1300);
  EXPECT_EQ(value_of(nct, "pwm1", ""), 128);
  EXPECT_EQ(value_of(nct, "pwm1", "enable"), 2);
  // A chip-wide file has no number in its name, so its sensor is the type with 0 appended, while
  // the type field keeps the bare name.
  EXPECT_EQ(value_of(nct, "beep_enable0", ""), 1);
  EXPECT_EQ(value_of(nct, "energy1", "input"), 123400000);
  ASSERT_NE(find(nct, "beep_enable0", ""), nullptr);
  EXPECT_EQ(find(nct, "beep_enable0", "")->type, "beep_enable");
  EXPECT_EQ(find(nct, "name", ""), nullptr);

  EXPECT_EQ(value_of(chips[2], "temp1", "input"), -1500);
  EXPECT_EQ(value_of(chips[2], "power1", "average"), 5070000);
}

TEST(Hwmon, OlderDriverKeepsSensorsBesideTheDevice) {
  test::FakeOs os(test::fixture("hwmon-older-driver"));
  std::vector<platform::HwmonChip> chips;
  ASSERT_TRUE(platform::read_hwmon(os, chips).ok());
  ASSERT_EQ(chips.size(), 2u);
  const platform::HwmonChip& it87 = chips[0];
  EXPECT_EQ(it87.chip, "platform_it87_552");
  // temp1_input in both directories: the device's, once.
  EXPECT_EQ(value_of(it87, "temp1", "input"), 38000);
  EXPECT_EQ(value_of(it87, "fan1", "input"), 900);
  EXPECT_EQ(value_of(it87, "in0", "input"), 1100);
  EXPECT_EQ(find(it87, "temp1", "label")->label, "SYSTIN");
  // These are temp1 input and label, fan1 input and in0 input, so the count shows that the file
  // found in both directories was not added twice.
  EXPECT_EQ(it87.attributes.size(), 4u);
  // Neither a device nor a name: the directory's own name.
  EXPECT_EQ(chips[1].chip, "hwmon1");
  // The directory name stands in for the chip alone; chip_name still tells that there was no name
  // to read.
  EXPECT_EQ(chips[1].chip_name, nullopt);
}

TEST(Hwmon, FailuresAndAbsence) {
  {
    // The device link cannot be resolved: the chip goes by its name file.
    test::FakeOs os(test::fixture("laptop-sensors"));
    // The text names one operation and its path, without a leading slash.
    os.fail = "resolve sys/class/hwmon/hwmon0/device";
    std::vector<platform::HwmonChip> chips;
    ASSERT_TRUE(platform::read_hwmon(os, chips).ok());
    ASSERT_EQ(chips.size(), 4u);
    EXPECT_EQ(chips[0].chip, "coretemp");
  }
  {
    // A sensor file that cannot be read is left out, the rest kept.
    test::FakeOs os(test::fixture("laptop-sensors"));
    os.fail = "read sys/class/hwmon/hwmon0/temp1_input";
    std::vector<platform::HwmonChip> chips;
    ASSERT_TRUE(platform::read_hwmon(os, chips).ok());
    EXPECT_EQ(find(chips[0], "temp1", "input"), nullptr);
    EXPECT_EQ(value_of(chips[0], "temp1", "max"), 84000);
  }
  {
    test::FakeOs os;
    // Starting with one chip in the vector makes the last check meaningful: a failed reading must
    // also clear what was there before.
    std::vector<platform::HwmonChip> chips{platform::HwmonChip{}};
    platform::Source source = platform::read_hwmon(os, chips);
    EXPECT_EQ(source.state, platform::Source::State::unreadable);
    EXPECT_EQ(source.error, ENOENT);
    EXPECT_TRUE(chips.empty());
  }
}

}  // namespace

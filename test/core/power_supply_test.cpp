/*
 * Checks how power supplies are read from sys/class/power_supply into a name, a list of numbers
 * and a list of texts. Numbers and texts are pairs of attribute and value kept in a fixed order,
 * so the tests compare whole vectors. An attribute that is missing, unreadable, blank or not a
 * valid number is left out of its list, and the supply itself stays. A missing class directory, by
 * contrast, makes the whole read fail.
 */
#include "platform/power_supply.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_os.h"

namespace {

using std::nullopt;

TEST(PowerSupplyNumber, Parse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  // Blanks and the line feed around the number are dropped, and a minus sign is accepted because a
  // figure such as a current can be negative. A plus sign, a hexadecimal prefix, a fraction or a
  // second number refuses the whole text: "1 2" does not give 1.
  const Case cases[] = {
      {"87\n", 87}, {"-1250000\n", -1250000}, {" 12 \n", 12},     {"0", 0},
      {"+1", nullopt}, {"0x10", nullopt},     {"1.5", nullopt}, {"", nullopt},
      {"Full", nullopt}, {"1 2", nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::parse_power_supply_number(c.text), c.expected) << c.text;
  }
}

TEST(PowerSupply, BatteryAndMains) {
  test::FakeOs os(test::fixture("laptop-sensors"));
  std::vector<platform::PowerSupply> supplies;
  ASSERT_TRUE(platform::read_power_supplies(os, supplies).ok());
  // The supplies are picked by index from here on, so their count and their order, AC, BAT0 and
  // then the USB port, are part of what is checked.
  ASSERT_EQ(supplies.size(), 3u);

  using Numbers = std::vector<std::pair<std::string_view, std::int64_t>>;
  using Texts = std::vector<std::pair<std::string_view, std::string>>;
  EXPECT_EQ(supplies[0].name, "AC");
  EXPECT_EQ(supplies[0].numbers, (Numbers{{"online", 1}}));
  EXPECT_EQ(supplies[0].texts, (Texts{{"type", "Mains"}}));

  // In the order of the attribute lists; alarm, charge_control_end_threshold
  // and uevent are not among them. The serial number's padding is trimmed.
  EXPECT_EQ(supplies[1].name, "BAT0");
  // The pairs follow the reader's list of attributes, not the alphabet: present comes before
  // energy_full. Values are kept as the files give them, with no change of unit.
  EXPECT_EQ(supplies[1].numbers, (Numbers{{"capacity", 87},
                                          {"cycle_count", 123},
                                          {"present", 1},
                                          {"energy_full", 50120000},
                                          {"energy_full_design", 57000000},
                                          {"energy_now", 43600000},
                                          {"voltage_min_design", 11520000},
                                          {"voltage_now", 12345000},
                                          {"power_now", 9870000}}));
  EXPECT_EQ(supplies[1].texts, (Texts{{"capacity_level", "Normal"},
                                      {"manufacturer", "SMP"},
                                      {"model_name", "5B10W13930"},
                                      {"serial_number", "1234"},
                                      {"status", "Discharging"},
                                      {"technology", "Li-poly"},
                                      {"type", "Battery"}}));

  // A USB port with every figure the class defines; its empty status is
  // left out.
  const platform::PowerSupply& usb = supplies[2];
  EXPECT_EQ(usb.name, "ucsi-source-psy-USBC000:001");
  auto all = platform::power_supply_number_attributes();
  // Has to stop the test on a mismatch, as the loop indexes both lists by the same i.
  ASSERT_EQ(usb.numbers.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(usb.numbers[i].first, all[i]);
    // The fixture gives the attribute at place i the value 1013 * (i + 1), so the first is 1013
    // and the second 2026. A value stored under another attribute's name would not match.
    EXPECT_EQ(usb.numbers[i].second, static_cast<std::int64_t>(1013 * (i + 1))) << all[i];
  }
  EXPECT_EQ(usb.texts, (Texts{{"charge_type", "Fast"},
                              {"health", "Good"},
                              {"type", "USB"},
                              {"usb_type", "[C] PD PD_PPS"},
                              {"scope", "Device"}}));
}

TEST(PowerSupply, UnreadableAndGarbledAttributesAreLeftOut) {
  test::FakeOs os(test::fixture("laptop-sensors"));
  // Three ways for an attribute to drop out: a read that fails, a number that does not parse and a
  // text of blanks only.
  os.fail = "read sys/class/power_supply/BAT0/capacity";
  os.files["sys/class/power_supply/BAT0/voltage_now"] = "unknown\n";
  os.files["sys/class/power_supply/BAT0/status"] = " \n";
  std::vector<platform::PowerSupply> supplies;
  ASSERT_TRUE(platform::read_power_supplies(os, supplies).ok());
  ASSERT_EQ(supplies.size(), 3u);
  for (const auto& [name, value] : supplies[1].numbers) {
    EXPECT_NE(name, "capacity");
    EXPECT_NE(name, "voltage_now");
  }
  for (const auto& [name, value] : supplies[1].texts) EXPECT_NE(name, "status");
  // The battery has nine numbers and seven texts in the untouched fixture. Without capacity and
  // voltage_now seven numbers remain, and without status six texts, so nothing else was lost.
  EXPECT_EQ(supplies[1].numbers.size(), 7u);
  EXPECT_EQ(supplies[1].texts.size(), 6u);

  test::FakeOs empty;
  // Starts with one element, so the check for an empty vector shows that the failed read cleared
  // it.
  std::vector<platform::PowerSupply> none(1);
  platform::Source source = platform::read_power_supplies(empty, none);
  EXPECT_EQ(source.state, platform::Source::State::unreadable);
  EXPECT_EQ(source.error, ENOENT);
  EXPECT_TRUE(none.empty());
}

}  // namespace

// The hwmon, thermal_zone, cpufreq, powersupplyclass and schedstat groups:
// figures in base units, and which failures of their sources are noted (a
// source the machine lacks is none).
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "counters.h"
#include "fake_os.h"

namespace {

namespace sc = system_info_counters;

// Runs read_counters over a laptop fixture with just the five sensor groups chosen here, then
// checks the converted figures and the failures recorded beside them. The helpers make the record
// easy to compare: failures become one line of text each, and a hwmon reading is found by chip,
// sensor and property. One test reads the tree intact; the other makes a single operation fail at
// a time and checks whether the group reports it.
sc::Groups sensor_groups() {
  sc::Groups g;
  for (sc::Group group : {sc::Group::hwmon, sc::Group::thermal_zone, sc::Group::cpufreq,
                          sc::Group::powersupplyclass, sc::Group::schedstat}) {
    g.add(group);
  }
  return g;
}

// Joins group, code and path with blanks, in the order recorded, so that a mismatch prints
// readable lines. No failures gives an empty vector.
std::vector<std::string> failures_of(const sc::Counters& c) {
  std::vector<std::string> out;
  for (const sc::Failure& f : c.failures) out.push_back(f.group + " " + f.code + " " + f.path);
  return out;
}

// Searches chip by chip and returns nullptr when nothing matches. The hwmon group is dereferenced
// without a check, so callers must first make sure it is present; the pointer leads into c and
// lasts no longer than c does.
const sc::HwmonSensorCounters* sensor(const sc::Counters& c, std::string_view chip,
                                      std::string_view name, std::string_view property) {
  for (const auto& h : *c.hwmon) {
    if (h.chip != chip) continue;
    for (const auto& s : h.sensors) {
      if (s.sensor == name && s.property == property) return &s;
    }
  }
  return nullptr;
}

TEST(CountersSensors, FiguresInBaseUnits) {
  test::FakeOs os(test::fixture("laptop-sensors"));
  sc::Counters c = sc::read_counters(os, sensor_groups(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  // Guards the dereferences below, including the one inside sensor().
  ASSERT_TRUE(c.hwmon && c.thermal_zone && c.cpufreq && c.powersupplyclass && c.schedstat);

  struct Case {
    const char* chip;
    const char* sensor;
    const char* property;
    const char* unit;
    double value;
  };
  const char* nct = "platform_nct6775_656";
  const char* gpu = "0000:00:01_0_0000:01:00_0";
  // A row with an empty property is a reading without a suffix, such as pwm1 itself beside
  // pwm1_enable. An empty unit marks flags, modes and plain numbers. The humidity row shows the
  // scaling: 45000 / 1000 is 45 percent, and / 100 is the ratio 0.45.
  const Case cases[] = {
      {"platform_coretemp_0", "temp1", "input", "celsius", 45},
      {"platform_coretemp_0", "temp1", "crit", "celsius", 100},
      // Alarms and faults are flags, whatever the sensor's unit.
      {"platform_coretemp_0", "temp2", "crit_alarm", "", 1},
      {nct, "fan2", "fault", "", 1},
      {nct, "in0", "alarm", "", 0},
      {nct, "in0", "input", "volts", 1.032},
      {nct, "in0", "max", "volts", 1.5},
      {nct, "fan1", "target", "rpm", 1300},
      {nct, "pwm1", "", "", 128},
      {nct, "pwm1", "enable", "", 2},
      {nct, "curr1", "input", "amps", 2.5},
      {nct, "energy1", "input", "joule", 123.4},
      {nct, "beep_enable0", "", "", 1},
      {gpu, "temp1", "input", "celsius", -1.5},
      {gpu, "power1", "average", "watt", 5.07},
      {gpu, "power1", "cap", "watt", 150},
      {gpu, "update_interval0", "", "seconds", 1},
      {gpu, "humidity1", "input", "ratio", 0.45},  // 45000 milli-percent
  };
  for (const Case& k : cases) {
    const sc::HwmonSensorCounters* s = sensor(c, k.chip, k.sensor, k.property);
    ASSERT_NE(s, nullptr) << k.chip << " " << k.sensor << "_" << k.property;
    EXPECT_EQ(s->unit, k.unit) << k.sensor << "_" << k.property;
    ASSERT_TRUE(s->value.has_value()) << k.sensor << "_" << k.property;
    // The tolerance allows for rounding when a raw integer is scaled to its base unit, as decimal
    // fractions such as 1.032 have no exact double.
    EXPECT_NEAR(*s->value, k.value, 1e-12) << k.sensor << "_" << k.property;
  }
  // A label is an entry of its own under the same sensor name, carrying text in place of a number.
  const sc::HwmonSensorCounters* label = sensor(c, "platform_coretemp_0", "temp1", "label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->label, "Package id 0");
  EXPECT_FALSE(label->value.has_value());

  EXPECT_EQ(c.thermal_zone->zones[1].celsius, 34.3);
  EXPECT_EQ(c.thermal_zone->coolingDevices[1].maxState, 63);
  // cpufreq files count in kHz, so 1234567 becomes 1234567000 Hz.
  EXPECT_EQ(c.cpufreq->at(0).frequencyHertz, 1234567000.0);
  // A processor without a current frequency keeps its place in the list, so the entries after it
  // do not move up.
  EXPECT_EQ(c.cpufreq->at(1).frequencyHertz, std::nullopt);
  EXPECT_EQ(c.cpufreq->at(2).scalingFrequencyMinHertz, 402000000.0);
  EXPECT_EQ(c.schedstat->at(1).runningSeconds, 2478);
  EXPECT_EQ(c.schedstat->at(1).waitingSeconds, 997);
  EXPECT_EQ(c.schedstat->at(0).timeslices, 31415926);
  const sc::PowerSupplyCounters& battery = c.powersupplyclass->at(1);
  EXPECT_EQ(battery.name, "BAT0");
  EXPECT_EQ(battery.serialNumber, "1234");
  EXPECT_EQ(battery.usbType, std::nullopt);
  // Must hold before entries[0] is touched.
  ASSERT_FALSE(battery.figures.entries.empty());
  EXPECT_EQ(battery.figures.entries[0], (std::pair<std::string, double>{"capacity", 87}));
}

TEST(CountersSensors, AMissingSourceIsNoFailureAnUnreadableOneIs) {
  struct Case {
    const char* fail;
    int error;
    std::vector<std::string> failures;
  };
  // ENOENT on a group's own source means the machine lacks it and is not noted; EACCES or EIO on
  // the same source is. The operations name paths relative to the root, while the failures report
  // them with a leading slash.
  const Case cases[] = {
      {"open sys/class/hwmon", ENOENT, {}},
      {"open sys/class/hwmon", EACCES, {"hwmon EACCES /sys/class/hwmon"}},
      {"list sys/class/hwmon", EIO, {"hwmon EIO /sys/class/hwmon"}},
      {"open sys/class/thermal", ENOENT, {}},
      {"open sys/class/thermal", EACCES, {"thermal_zone EACCES /sys/class/thermal"}},
      {"open sys/devices/system/cpu", ENOENT, {}},
      {"list sys/devices/system/cpu", EIO, {"cpufreq EIO /sys/devices/system/cpu"}},
      {"open sys/class/power_supply", ENOENT, {}},
      {"list sys/class/power_supply", EIO, {"powersupplyclass EIO /sys/class/power_supply"}},
      {"read proc/schedstat", ENOENT, {}},
      {"read proc/schedstat", EACCES, {"schedstat EACCES /proc/schedstat"}},
      // A file of a chip or a supply that cannot be read leaves out its
      // figure, not the group.
      {"read sys/class/hwmon/hwmon0/temp1_input", EIO, {}},
      {"read sys/class/power_supply/BAT0/capacity", ENODATA, {}},
  };
  for (const Case& k : cases) {
    // A new fake for each row, so that an earlier row's failure cannot carry over.
    test::FakeOs os(test::fixture("laptop-sensors"));
    os.fail = k.fail;
    os.fail_errno = k.error;
    sc::Counters c = sc::read_counters(os, sensor_groups(), {});
    EXPECT_EQ(failures_of(c), k.failures) << k.fail << " " << k.error;
  }
  test::FakeOs garbled(test::fixture("laptop-sensors"));
  // Readable text without a single processor line: the group reports EPARSE in place of an errno
  // name.
  garbled.files["proc/schedstat"] = "version 15\ntimestamp 1\n";
  sc::Counters c = sc::read_counters(garbled, sensor_groups(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{"schedstat EPARSE /proc/schedstat"});
  // A group that was asked for stays present and empty when its text is useless; the failure entry
  // tells this apart from a source without figures.
  EXPECT_TRUE(c.schedstat->empty());
}

}  // namespace

// The clock sources of sys/devices/system/clocksource/ and the local time
// zone through the seam.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using std::nullopt;

TEST(ClockSources, EveryDeviceInOrderOfItsNumber) {
  test::FakeOs os(test::fixture("clocksource-tsc-and-hpet"));
  std::vector<platform::ClockSourceDevice> devices;
  // The names keep the order of the file's text: sorted, "acpi_pm" would come before "tsc".
  ASSERT_TRUE(platform::read_clock_sources(os, devices).ok());
  ASSERT_EQ(devices.size(), 2u);  // "uevent" is no device
  EXPECT_EQ(devices[0].device, 0u);
  EXPECT_EQ(devices[0].available, (std::vector<std::string>{"tsc", "hpet", "acpi_pm"}));
  EXPECT_EQ(devices[0].current, "tsc");
  EXPECT_EQ(devices[1].device, 1u);
  EXPECT_EQ(devices[1].available, (std::vector<std::string>{"hpet"}));
  EXPECT_EQ(devices[1].current, "hpet");
}

TEST(ClockSources, MissingAndFailingSources) {
  struct Case {
    const char* what;
    const char* fixture;
    const char* fail;  // the event that fails
    bool ok;
    std::size_t devices;
  };
  const Case cases[] = {
      {"no clocksource directory: none, no failure", "empty", "", true, 0},
      {"the directory cannot be listed", "clocksource-tsc-and-hpet",
       "list sys/devices/system/clocksource", false, 0},
      {"a device's names cannot be read: the devices before it kept", "clocksource-tsc-and-hpet",
       "read sys/devices/system/clocksource/clocksource1/available_clocksource", false, 1},
      {"the current source cannot be read: the device without it", "clocksource-tsc-and-hpet",
       "read sys/devices/system/clocksource/clocksource0/current_clocksource", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os(test::fixture(c.fixture));
    os.fail = c.fail;
    // Three devices are there beforehand, so a reader that appends without clearing is caught: the
    // sizes expected below are 0, 1 and 2.
    std::vector<platform::ClockSourceDevice> devices(3);
    platform::Source source = platform::read_clock_sources(os, devices);
    EXPECT_EQ(source.ok(), c.ok);
    if (!c.ok) {
      // The case sets no errno, so this is the one the fake fails with by itself.
      EXPECT_EQ(source.error, EIO);
    }
    EXPECT_EQ(devices.size(), c.devices);
  }
}

TEST(ClockSources, DeviceNamesAndNameLists) {
  // Only decimal digits after the prefix count, and they must fit 32 bits: 4294967295 is the
  // largest number, and one more is refused, not wrapped to 0, where it would pass for
  // clocksource0.
  const std::pair<const char*, std::optional<std::uint32_t>> names[] = {
      {"clocksource0", 0u},        {"clocksource12", 12u},       {"clocksource", nullopt},
      {"clocksource+1", nullopt},  {"clocksourcex", nullopt},    {"power", nullopt},
      {"clocksource4294967296", nullopt}, {"clocksource4294967295", 4294967295u},
  };
  for (const auto& [name, device] : names) {
    EXPECT_EQ(platform::parse_clocksource_device(name), device) << name;
  }
  std::vector<std::string_view> words;
  platform::parse_clocksource_names("  kvm-clock\ttsc  acpi_pm \n", words);
  EXPECT_EQ(words, (std::vector<std::string_view>{"kvm-clock", "tsc", "acpi_pm"}));
  // The same vector again: the three words of the call before must be gone.
  platform::parse_clocksource_names("\n", words);
  EXPECT_TRUE(words.empty());
}

TEST(TimeZone, AbbreviationAndOffsetOfTheInstantAsked) {
  test::FakeOs os;
  time_t asked = 0;
  os.localtime_r_fn = [&](const time_t* t, struct tm* out) {
    asked = *t;
    std::memset(out, 0, sizeof *out);
    // The change is at 1000, so the instant 2000 gives CEST and 7200, and 10 gives CET and 3600.
    out->tm_gmtoff = *t > 1000 ? 7200 : 3600;  // summer time after the change
    out->tm_zone = *t > 1000 ? "CEST" : "CET";
    return out;
  };
  std::optional<platform::TimeZone> summer = platform::time_zone_at(os, 2000);
  ASSERT_TRUE(summer);
  EXPECT_EQ(asked, 2000);
  EXPECT_EQ(summer->name, "CEST");
  EXPECT_EQ(summer->offset_seconds, 7200);
  EXPECT_EQ(platform::time_zone_at(os, 10)->name, "CET");

  os.fail = "call localtime_r";
  // The two calls above count too, so the next one is the third.
  os.fail_nth = 3;  // the third call
  EXPECT_EQ(platform::time_zone_at(os, 2000).has_value(), false);
}

// The live seam answers with the C library's zone: TZ decides it.
TEST(TimeZone, LiveSeamFollowsTheZoneOfTheProcess) {
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string before = saved ? saved : "";
  // POSIX counts the offset in TZ westward, so "-5:30" lies east of UTC and tm_gmtoff is positive:
  // 19800 seconds.
  setenv("TZ", "XST-5:30", 1);
  // localtime_r need not look at TZ again by itself; tzset makes the new zone take effect.
  tzset();
  std::optional<platform::TimeZone> zone = platform::time_zone_at(platform::live_os(), 1700000000);
  // Put back before the assertions: a failing ASSERT_TRUE leaves the test at once, and later tests
  // would run in the made-up zone.
  if (saved) setenv("TZ", before.c_str(), 1); else unsetenv("TZ");
  tzset();
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->name, "XST");
  EXPECT_EQ(zone->offset_seconds, 5 * 3600 + 1800);
}

}  // namespace

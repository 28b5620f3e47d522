// Each facet record through its JavaScript-facing record to an object,
// with every field holding a value no other field holds: a field copied
// into another's place, or dropped, shows as a wrong property.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "convert.h"
#include "fake_napi.h"
#include "types.h"

namespace {

namespace core = system_info_core;
namespace types = system_info_node::types;

using Expected = std::variant<double, std::string>;
using Properties = std::vector<std::pair<std::string, Expected>>;

// Converts `record` and checks its properties, names and order included.
template <class Js>
void expect_object(const Js& record, const Properties& expected) {
  // Clears what an earlier conversion left in the fake host, so tests here need no fixture of
  // their own.
  fake::reset();
  auto value = system_info_node::to_js(fake::env(), record);
  ASSERT_TRUE(value);
  std::vector<std::string> names;
  for (const auto& [name, _] : expected) names.push_back(name);
  // Comparing the whole list catches missing, extra and reordered properties at once. It has to
  // stop the helper on a mismatch, because the loop below dereferences what get() finds under each
  // expected name.
  ASSERT_EQ((*value)->keys(), names);
  for (const auto& [name, want] : expected) {
    SCOPED_TRACE(name);
    napi_value got = (*value)->get(name);
    // The type of the expected value picks the member to compare: a double is checked against the
    // number, a string against the text.
    if (const double* number = std::get_if<double>(&want)) {
      EXPECT_EQ(got->number, *number);
    } else {
      EXPECT_EQ(got->text, std::get<std::string>(want));
    }
  }
}

TEST(EveryFieldItsOwnValue, CpuInfo) {
  core::cpu::CpuInfo c;
  c.modelName = "Model";
  c.physicalCores = 11;
  c.logicalCores = 12;
  // 2.4 has no exact float, so the expected value below is the float's own value,
  // 2.4000000953674316, once widened to a double.
  c.frequency = 2.4f;
  c.usage = 13.0f;
  expect_object(types::CpuInfo::from(c), {{"modelName", "Model"},
                                          {"physicalCores", 11.0},
                                          {"logicalCores", 12.0},
                                          {"frequency", 2.4000000953674316},
                                          {"usage", 13.0}});
}

TEST(EveryFieldItsOwnValue, HostInfo) {
  core::host::HostInfo h;
  h.hostName = "host";
  h.osName = "name";
  h.osVersion = "version";
  h.osType = "type";
  h.arch = "arch";
  // Given in seconds but expected in milliseconds, the unit of a JavaScript Date: 1,700,000,000
  // becomes 1,700,000,000,000.
  h.bootTime = *platform::from_unix_seconds(1'700'000'000);
  // 4294967296 + 21 keeps only 21, so an uptime passed on at full width would fail the comparison.
  h.uptime = (std::uint64_t{1} << 32) + 21;  // its low 32 bits
  expect_object(types::HostInfo::from(h), {{"hostName", "host"},
                                           {"osName", "name"},
                                           {"osVersion", "version"},
                                           {"osType", "type"},
                                           {"arch", "arch"},
                                           {"bootTime", 1'700'000'000'000.0},
                                           {"uptime", 21.0}});
}

TEST(EveryFieldItsOwnValue, MemoryInfo) {
  core::memory::MemoryInfo m;
  m.total = 31;
  // 32.5 and 38.25 are exact in binary, so these floats widen without any rounding and can be
  // expected as written.
  m.usage = 32.5f;
  m.used = 33;
  m.free = 34;
  m.swapTotal = 35;
  m.swapUsed = 36;
  m.swapFree = 37;
  m.swapUsage = 38.25f;
  expect_object(types::MemoryInfo::from(m), {{"total", 31.0},
                                             {"usage", 32.5},
                                             {"used", 33.0},
                                             {"free", 34.0},
                                             {"swapTotal", 35.0},
                                             {"swapUsed", 36.0},
                                             {"swapFree", 37.0},
                                             {"swapUsage", 38.25}});
}

}  // namespace

/*
 * Converts optional GPU records to JavaScript values on the fake host and checks both the finished
 * object and the error of a conversion cut short. The records start as core ones and pass through
 * types::from before to_js, so a field lost in either stage shows up here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "convert.h"
#include "fake_napi.h"
#include "types.h"

namespace {

using system_info_node::to_js;
using Js = std::optional<system_info_node::types::GpuInfo>;

// With false, only the model and total memory are set; the other three fields stay empty and must
// produce no property at all, rather than a null one.
Js gpu(bool from_nvml) {
  std::optional<system_info_core::gpu::GpuInfo> g{std::in_place};
  g->model = "Adapter";
  g->memoryTotal = 8192.0f;
  if (from_nvml) {
    g->memoryUsed = 8074.26f;
    g->memoryFree = 117.74f;
    g->usage = 255;
  }
  return system_info_node::types::from<Js>(g);
}

class GpuTypes : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(GpuTypes, PropertiesInOrderAbsentOnesLeftOffNullWithoutARecord) {
  auto nvml = to_js(fake::env(), gpu(true));
  ASSERT_TRUE(nvml);
  EXPECT_EQ((*nvml)->keys(), (std::vector<std::string>{"model", "memoryTotal", "memoryUsed",
                                                       "memoryFree", "usage"}));
  EXPECT_EQ((*nvml)->get("model")->text, "Adapter");
  // A float has no exact 8074.26; the nearest one is 8074.259765625, and widening it to a double
  // keeps that value.
  EXPECT_EQ((*nvml)->get("memoryUsed")->number, 8074.259765625);  // the float, widened
  EXPECT_EQ((*nvml)->get("memoryFree")->number, 117.73999786376953);
  EXPECT_EQ((*nvml)->get("usage")->number, 255);
  EXPECT_EQ(fake::count("napi_create_uint32"), 1);  // usage is an unsigned 32-bit Number

  auto listed = to_js(fake::env(), gpu(false));
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)->keys(), (std::vector<std::string>{"model", "memoryTotal"}));

  auto none = to_js(fake::env(), system_info_node::types::from<Js>(std::nullopt));
  ASSERT_TRUE(none);
  EXPECT_EQ((*none)->kind, fake::Kind::Null);
}

TEST_F(GpuTypes, AFailingStepEndsTheConversion) {
  struct Case {
    const char* function;
    int nth;
    const char* reason;
  };
  // The counts follow the property order. The third double is memoryFree, after memoryTotal and
  // memoryUsed, and the fifth property set is usage. A property's value is made before its key, so
  // the first string to fail is the model's text.
  const Case cases[] = {
      {"napi_create_object", 1, "Failed to create napi Object"},
      {"napi_create_string_utf8", 1, "Failed to convert string into a JavaScript value"},
      {"napi_set_property", 1, "Failed to set property with field `model`"},
      {"napi_create_double", 3, "Failed to convert double into a JavaScript value"},
      {"napi_create_uint32", 1, "Failed to convert unsigned 32-bit integer into a JavaScript value"},
      {"napi_set_property", 5, "Failed to set property with field `usage`"},
      {"napi_get_null", 1, "Failed to convert null into a JavaScript value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    fake::reset();
    fake::fail(c.function, c.nth, napi_generic_failure);
    // Only an empty record reaches napi_get_null; the other cases need the full set of properties.
    Js record = std::string_view(c.function) == "napi_get_null" ? Js{} : gpu(true);
    auto value = to_js(fake::env(), record);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().reason, c.reason);
    // The failing call is the last one logged, so nothing is built after it.
    EXPECT_EQ(fake::host().calls.back(), c.function);
  }
}

}  // namespace

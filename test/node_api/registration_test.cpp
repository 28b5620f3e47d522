/*
 * Runs register_module against a fake Node-API host and checks two results: which keys land on the
 * exports object, and which error is left pending. The fixture resets the fake before each test.
 * Failures are armed with fake::fail before registration, and the outcome is then read from the
 * exports object and fake::host().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exports.h"
#include "fake_napi.h"
#include "module.h"

namespace {

using system_info_node::Export;
using system_info_node::register_module;

napi_value noop(napi_env, napi_callback_info) { return nullptr; }

// Row order matters: the failure tests hit the second row, so getHostInfo has to stay in the
// middle. The first name is the property key; the second is the one quoted when creating the
// function fails.
constexpr Export kTable[] = {
    {"getCpuInfo", "get_cpu_info", noop},
    {"getHostInfo", "get_host_info", noop},
    {"getDiskInfo", "get_disk_info", noop},
};

std::string text_of(napi_value value) { return value ? value->text : "<none>"; }

class Registration : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(Registration, SetsEveryExportInTableOrderAndReturnsTheExportsObject) {
  napi_value exports = fake::object();
  EXPECT_EQ(register_module(fake::env(), exports, kTable), exports);
  EXPECT_EQ(exports->keys(), (std::vector<std::string>{"getCpuInfo", "getHostInfo", "getDiskInfo"}));
  for (const auto& [name, fn] : exports->properties) {
    EXPECT_EQ(fn->kind, fake::Kind::Function);
    EXPECT_EQ(fn->text, name);  // the length passed leaves the terminator out
  }
  EXPECT_EQ(fake::host().pending, nullptr);
}

TEST_F(Registration, TheModuleTableIsTheOneRegisteredByDefault) {
  napi_value exports = fake::object();
  register_module(fake::env(), exports);
  std::vector<std::string> expected;
  for (const Export& e : system_info_node::exports()) expected.emplace_back(e.js_name);
  EXPECT_EQ(exports->keys(), expected);
  // Two empty lists would also compare equal above, so this keeps the test from passing on an
  // empty table.
  EXPECT_FALSE(expected.empty());
}

TEST_F(Registration, FailuresLeaveOneExportOffAndThrowTheirText) {
  struct Case {
    const char* function;
    napi_status status;
    const char* code;
    const char* message;
  };
  // The first and last rows differ only in status: the message stays the same while the code text
  // follows the status, with 23 expected as "Unknown".
  const Case cases[] = {
      {"napi_create_function", napi_generic_failure, "GenericFailure",
       "Failed to register function `get_host_info`"},
      {"napi_set_named_property", napi_object_expected, "ObjectExpected",
       "Failed to register export `getHostInfo`"},
      {"napi_create_function", static_cast<napi_status>(23), "Unknown",
       "Failed to register function `get_host_info`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // SetUp runs once per test, not per row, so the previous row's pending error has to be cleared
    // here.
    fake::reset();
    // The 2 selects the second call of the function, which belongs to getHostInfo; the rows before
    // and after it must still register.
    fake::fail(c.function, 2, c.status);
    napi_value exports = fake::object();
    EXPECT_EQ(register_module(fake::env(), exports, kTable), exports);
    EXPECT_EQ(exports->keys(), (std::vector<std::string>{"getCpuInfo", "getDiskInfo"}));
    napi_value error = fake::host().pending;
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(text_of(error->get("code")), c.code);
    EXPECT_EQ(text_of(error->get("message")), c.message);
  }
}

TEST_F(Registration, TheFirstOfSeveralFailuresReachesTheLoader) {
  fake::fail("napi_create_function", 1, napi_generic_failure);
  // Counts calls, not rows: getCpuInfo fails at function creation and never gets as far as being
  // set, so getHostInfo makes the first set call and getDiskInfo the second, failing one. Only
  // getHostInfo remains.
  fake::fail("napi_set_named_property", 2, napi_invalid_arg);
  napi_value exports = fake::object();
  register_module(fake::env(), exports, kTable);
  EXPECT_EQ(exports->keys(), (std::vector<std::string>{"getHostInfo"}));
  napi_value error = fake::host().pending;
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(text_of(error->get("message")), "Failed to register function `get_cpu_info`");
  EXPECT_EQ(text_of(error->get("code")), "GenericFailure");
  // The second failure re-threw the pending error instead of making its own.
  EXPECT_EQ(fake::count("napi_create_error"), 1);
}

}  // namespace

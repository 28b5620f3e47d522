#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_napi.h"
#include "module.h"

namespace {

using namespace std::chrono_literals;

napi_value noop(napi_env, napi_callback_info) { return nullptr; }

constexpr system_info_node::Export kTable[] = {
    {"first", "first", noop},
    {"second", "second", noop},
};

// The module entry keeps its state for the life of the process, so this
// test can only look at the first registration of a process: CTest runs it
// in one of its own.
TEST(FirstRegistration, AnEnvironmentEnteringMeanwhileWaitsForItToFinish) {
  if (system_info_node::registration_count() != 0) {
    GTEST_SKIP() << "the module entry already ran in this process";
  }
  fake::reset();
  std::atomic<bool> first_inside{false}, release_first{false}, second_done{false};
  std::vector<std::string> order;  // written by one thread at a time
  fake::host().on_call = [&](const char* function) {
    if (!first_inside.exchange(true)) {
      // The first environment is now registering: hold it there.
      while (!release_first) std::this_thread::sleep_for(1ms);
    }
    order.emplace_back(function);
  };

  napi_value first_exports = fake::object();
  napi_value second_exports = fake::object();
  std::thread first([&] { system_info_node::register_module(fake::env(), first_exports, kTable); });
  while (!first_inside) std::this_thread::sleep_for(1ms);
  std::thread second([&] {
    system_info_node::register_module(fake::env(), second_exports, kTable);
    second_done = true;
  });

  // While the first is held, the second has entered and must not finish.
  while (system_info_node::registration_count() < 2) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(second_done);
  EXPECT_TRUE(second_exports->properties.empty());

  release_first = true;
  first.join();
  second.join();
  EXPECT_TRUE(second_done);
  EXPECT_EQ(first_exports->keys(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(second_exports->keys(), (std::vector<std::string>{"first", "second"}));
  // Four calls of the first environment, then four of the second.
  EXPECT_EQ(order, (std::vector<std::string>{
                       "napi_create_function", "napi_set_named_property", "napi_create_function",
                       "napi_set_named_property", "napi_create_function", "napi_set_named_property",
                       "napi_create_function", "napi_set_named_property"}));
  fake::reset();
}

}  // namespace

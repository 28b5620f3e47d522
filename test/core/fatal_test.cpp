#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/fatal.h"

namespace {

TEST(FatalDeathTest, WritesTheMessageAtTheCallSiteAndAborts) {
  // The location is the line of the call, not of the helper's declaration.
  const int line = __LINE__ + 1;
  auto die = [] { platform::fatal("Invalid boot time timestamp"); };
  EXPECT_EXIT(die(), testing::KilledBySignal(SIGABRT),
              "fatal_test\\.cpp:" + std::to_string(line) + ": Invalid boot time timestamp\n");
}

}  // namespace

/*
 * Checks how throw_error turns a status and a reason into a pending exception on the fake host,
 * and how status numbers map to code names. Each throwing test starts from a reset host, calls
 * throw_error once per reset, then reads what is pending and which calls were counted.
 */
#include <gtest/gtest.h>

#include <string>

#include "error.h"
#include "fake_napi.h"

namespace {

using system_info_node::Error;
using system_info_node::status_name;
using system_info_node::throw_error;

class Throwing : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(Throwing, NewErrorCarriesStatusNameAsCodeAndReasonAsMessage) {
  throw_error(fake::env(), Error{6, "Failed to convert napi value Undefined"});
  napi_value error = fake::host().pending;
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->keys(), (std::vector<std::string>{"message", "code"}));
  EXPECT_EQ(error->get("code")->text, "NumberExpected");
  EXPECT_EQ(error->get("message")->text, "Failed to convert napi value Undefined");
}

// The status alone stops the throw here, since the fake host has nothing pending when throw_error
// runs.
TEST_F(Throwing, PendingExceptionStatusThrowsNothing) {
  throw_error(fake::env(), Error{napi_pending_exception, "ignored"});
  EXPECT_EQ(fake::host().pending, nullptr);
  EXPECT_EQ(fake::count("napi_throw"), 0);
}

// The pointer alone would look the same had throw_error done nothing, so the counts show that the
// first exception was fetched, cleared and thrown again.
TEST_F(Throwing, AnAlreadyPendingExceptionIsThrownAgainUnchanged) {
  napi_value first = fake::string("first");
  fake::host().pending = first;
  throw_error(fake::env(), Error{9, "second"});
  EXPECT_EQ(fake::host().pending, first);
  EXPECT_EQ(fake::count("napi_get_and_clear_last_exception"), 1);
  EXPECT_EQ(fake::count("napi_throw"), 1);
  EXPECT_EQ(fake::count("napi_create_error"), 0);
}

TEST_F(Throwing, NothingIsThrownWhenTheErrorCannotBeMade) {
  for (const char* function : {"napi_create_string_utf8", "napi_create_error"}) {
    SCOPED_TRACE(function);
    // Clears the failure set for the previous function, so that each creation step fails alone.
    fake::reset();
    fake::fail(function, 1, napi_generic_failure);
    throw_error(fake::env(), Error{9, "reason"});
    EXPECT_EQ(fake::host().pending, nullptr);
  }
}

TEST(StatusNames, EveryStatusAndTheUnknownOnes) {
  const char* names[] = {"InvalidArg", "ObjectExpected", "StringExpected", "NameExpected",
                         "FunctionExpected", "NumberExpected", "BooleanExpected",
                         "ArrayExpected", "GenericFailure", "PendingException", "Cancelled",
                         "EscapeCalledTwice", "HandleScopeMismatch", "CallbackScopeMismatch",
                         "QueueFull", "Closing", "BigintExpected", "DateExpected",
                         "ArrayBufferExpected", "DetachableArraybufferExpected",
                         "WouldDeadlock", "NoExternalBuffersAllowed"};
  // Statuses count from 1 and the array from 0, so status 6 is names[5], "NumberExpected".
  for (std::uint32_t s = 1; s <= 22; ++s) {
    EXPECT_EQ(system_info_node::status_of(static_cast<napi_status>(s)), s);
    EXPECT_EQ(status_name(s), names[s - 1]);
  }
  // 23 is one past the last named status and folds to 1024.
  EXPECT_EQ(system_info_node::status_of(static_cast<napi_status>(23)), 1024u);
  EXPECT_EQ(status_name(1024), "Unknown");
}

}  // namespace

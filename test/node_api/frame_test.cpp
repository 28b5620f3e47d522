/*
 * Drives the three frame templates as callbacks on the fake Node-API host, with facets that answer
 * a bare number instead of a system record. That number is the source of Echo, whose one field
 * becomes the pid property, so the returned object shows which identifier reached the facet.
 * Failures are read back from the host's pending error, and the facet's call count shows whether a
 * frame stopped before it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <tuple>

#include "fake_napi.h"
#include "frame.h"

namespace {

using system_info_node::field;

// A record whose facet reports the identifier it was asked for.
struct Echo {
  using Source = std::uint32_t;
  std::uint32_t pid;
  static constexpr auto fields() { return std::tuple{field("pid", &Echo::pid)}; }
  static Echo from(const Source& pid) { return {pid}; }
};

// Lives outside the fake host, so fake::reset() leaves it alone and SetUp clears it separately.
int facet_calls = 0;
std::uint32_t echo_facet(std::uint32_t pid) {
  ++facet_calls;
  return pid;
}
std::uint32_t fixed_facet() { return 5; }

constexpr napi_callback f1 = system_info_node::frame_f1<Echo, fixed_facet>;
constexpr napi_callback f2 = system_info_node::frame_f2<Echo, echo_facet>;
constexpr napi_callback f3 = system_info_node::frame_f3<Echo, echo_facet>;

class Frames : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    facet_calls = 0;
  }
  static std::string pending_text(const char* property) {
    napi_value error = fake::host().pending;
    if (!error || !error->get(property)) return "<none>";
    return error->get(property)->text;
  }
};

TEST_F(Frames, ArgumentFreeExportsNeverReadTheirArguments) {
  napi_value result = fake::call(f1, {fake::string("ignored"), fake::number(3)});
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->get("pid")->number, 5);
  EXPECT_EQ(fake::count("napi_get_cb_info"), 0);
}

TEST_F(Frames, ABuildFailureIsThrownAndNullReturned) {
  fake::fail("napi_create_object", 1, napi_generic_failure);
  EXPECT_EQ(fake::call(f1), nullptr);
  EXPECT_EQ(pending_text("code"), "GenericFailure");
  EXPECT_EQ(pending_text("message"), "Failed to create napi Object");
}

TEST_F(Frames, ProcessIdentifierIsTheFirstArgumentOnly) {
  napi_value result = fake::call(f2, {fake::number(7), fake::string("more"), fake::number(9)});
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->get("pid")->number, 7);
  EXPECT_EQ(fake::host().pending, nullptr);
}

// When the number conversion fails, the frame asks napi_typeof for the type to name in the
// message. An empty argument list reads as Undefined, and a BigInt is named Unknown.
TEST_F(Frames, ArgumentsThatAreNotNumbersNameTheirType) {
  struct Case {
    std::vector<napi_value> arguments;
    const char* type;
  };
  fake::Kind kinds[] = {fake::Kind::Null, fake::Kind::BigInt, fake::Kind::Object,
                        fake::Kind::Boolean, fake::Kind::Symbol, fake::Kind::Function,
                        fake::Kind::External};
  const Case cases[] = {
      {{}, "Undefined"},
      {{fake::string("7")}, "String"},
      {{fake::make(kinds[0])}, "Null"},
      {{fake::make(kinds[1])}, "Unknown"},
      {{fake::make(kinds[2])}, "Object"},
      {{fake::make(kinds[3])}, "Boolean"},
      {{fake::make(kinds[4])}, "Symbol"},
      {{fake::make(kinds[5])}, "Function"},
      {{fake::make(kinds[6])}, "External"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Without this, pending_text could read the error left by the case before.
    fake::host().pending = nullptr;
    EXPECT_EQ(fake::call(f2, c.arguments), nullptr);
    EXPECT_EQ(pending_text("code"), "NumberExpected");
    EXPECT_EQ(pending_text("message"), std::string("Failed to convert napi value ") + c.type +
                                           " into an unsigned 32-bit integer");
  }
  EXPECT_EQ(facet_calls, 0);
}

TEST_F(Frames, CallInfoAndTypeofFailures) {
  fake::fail("napi_get_cb_info", 1, napi_invalid_arg);
  EXPECT_EQ(fake::call(f2, {fake::number(1)}), nullptr);
  EXPECT_EQ(pending_text("code"), "InvalidArg");
  EXPECT_EQ(pending_text("message"), "Failed to initialize napi function call.");

  fake::reset();
  // The argument must be a non-number here, since napi_typeof is reached only after the number
  // conversion has failed. Its own status then becomes the code, and the message is empty.
  fake::fail("napi_typeof", 1, napi_generic_failure);
  EXPECT_EQ(fake::call(f2, {fake::string("x")}), nullptr);
  EXPECT_EQ(pending_text("code"), "GenericFailure");
  EXPECT_EQ(pending_text("message"), "");
  EXPECT_EQ(facet_calls, 0);
}

TEST_F(Frames, CurrentProcessFrameAsksForOurOwnIdentifier) {
  napi_value result = fake::call(f3, {fake::number(1)});
  ASSERT_NE(result, nullptr);
  // The 1 passed above would show up here if the frame read its arguments.
  EXPECT_EQ(result->get("pid")->number, static_cast<double>(getpid()));
  EXPECT_EQ(fake::count("napi_get_cb_info"), 0);
}

}  // namespace

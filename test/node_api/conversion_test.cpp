#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "convert.h"
#include "fake_napi.h"
#include "types.h"

namespace {

using system_info_node::field;
using system_info_node::to_js;

// The order of the tuple is the order of the properties and of the calls made, so reordering it
// shifts the call numbers the failure tests rely on. The 8-bit level goes through
// napi_create_uint32 like a 32-bit field but has its own error text.
struct Item {
  std::uint8_t level;
  std::string label;
  static constexpr auto fields() {
    return std::tuple{field("level", &Item::level), field("label", &Item::label)};
  }
};

// Covers in one record a plain number, a date, a list of nested records and an optional list.
struct Report {
  std::uint32_t count;
  platform::DateTime when;
  std::vector<Item> items;
  std::optional<std::vector<std::uint32_t>> extra;
  static constexpr auto fields() {
    return std::tuple{field("count", &Report::count), field("when", &Report::when),
                      field("items", &Report::items), field("extra", &Report::extra)};
  }
};

system_info_node::types::MemoryInfo memory(bool with_swap) {
  system_info_core::memory::MemoryInfo m;
  m.total = (std::uint64_t{1} << 32) + 7;  // narrowed to its low 32 bits
  m.usage = 1.0f / 3.0f * 100.0f;
  m.used = 3;
  m.free = 4;
  // Without this branch the four swap figures stay absent, which the tests expect to see as
  // missing keys, not as nulls.
  if (with_swap) {
    m.swapTotal = 10;
    m.swapUsed = 5;
    m.swapFree = 5;
    m.swapUsage = 50.0f;
  }
  return system_info_node::types::MemoryInfo::from(m);
}

Report report() {
  // The 999,999 nanoseconds fall just short of one millisecond, so a conversion that rounded would
  // give a different date. The last member is a present but empty list, distinct from an absent
  // one.
  return {42, *platform::from_unix_seconds(1'700'000'000, 999'999),
          {{1, "first"}, {2, "second"}}, std::vector<std::uint32_t>{}};
}

class Conversion : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(Conversion, RecordPropertiesInDeclaredOrderWithAbsentOptionalsLeftOff) {
  auto with = to_js(fake::env(), memory(true));
  ASSERT_TRUE(with);
  EXPECT_EQ((*with)->keys(), (std::vector<std::string>{"total", "usage", "used", "free",
                                                       "swapTotal", "swapUsed", "swapFree",
                                                       "swapUsage"}));
  EXPECT_EQ((*with)->get("total")->number, 7);
  // Exact comparison works because widening a float to double loses nothing; a value computed in
  // double would not match these digits.
  EXPECT_EQ((*with)->get("usage")->number, 33.333335876464844);  // the float, widened
  EXPECT_EQ((*with)->get("swapUsage")->number, 50);

  auto without = to_js(fake::env(), memory(false));
  ASSERT_TRUE(without);
  EXPECT_EQ((*without)->keys(), (std::vector<std::string>{"total", "usage", "used", "free"}));
}

TEST_F(Conversion, NestedListsDatesAndSmallIntegers) {
  auto value = to_js(fake::env(), report());
  ASSERT_TRUE(value);
  napi_value object = *value;
  EXPECT_EQ(object->keys(), (std::vector<std::string>{"count", "when", "items", "extra"}));
  EXPECT_EQ(object->get("when")->kind, fake::Kind::Date);
  EXPECT_EQ(object->get("when")->number, 1'700'000'000'000.0);  // nanoseconds truncated
  napi_value items = object->get("items");
  // Stops the test here on a wrong kind or size, before elements[1] is indexed.
  ASSERT_EQ(items->kind, fake::Kind::Array);
  ASSERT_EQ(items->elements.size(), 2u);
  EXPECT_EQ(items->elements[1]->get("level")->number, 2);
  EXPECT_EQ(items->elements[1]->get("label")->text, "second");
  napi_value extra = object->get("extra");
  EXPECT_EQ(extra->kind, fake::Kind::Array);  // an empty list is an array, not null
  EXPECT_TRUE(extra->elements.empty());
}

// An absent optional as the whole result becomes null, whereas an absent optional member leaves
// its property off the object.
TEST_F(Conversion, OptionalWholeResultIsNullWhenAbsent) {
  auto absent = to_js(fake::env(), std::optional<Item>{});
  ASSERT_TRUE(absent);
  EXPECT_EQ((*absent)->kind, fake::Kind::Null);
  auto present = to_js(fake::env(), std::optional<Item>{Item{3, "x"}});
  ASSERT_TRUE(present);
  EXPECT_EQ((*present)->kind, fake::Kind::Object);
}

TEST_F(Conversion, EachFailingCallGivesItsTextAndStatus) {
  // nth counts calls of that one function from 1, keys included: string call 4 is the first item's
  // label, after the keys count, when and level took calls 1 to 3.
  struct Case {
    const char* function;
    int nth;
    napi_status status;
    const char* reason;
  };
  // Calls for report(): object, count, its key, set; date, key, set; array,
  // item object, level (uint32), key, set, label (string), key, set, element;
  // second item ...; extra array, key, set.
  const Case cases[] = {
      {"napi_create_object", 1, napi_generic_failure, "Failed to create napi Object"},
      {"napi_create_string_utf8", 2, napi_invalid_arg, "Failed to create property key with `when`"},
      {"napi_set_property", 1, napi_object_expected, "Failed to set property with field `count`"},
      {"napi_create_array_with_length", 1, napi_generic_failure, "Failed to create napi Array"},
      {"napi_set_element", 2, napi_invalid_arg, "Failed to set element with index `1`"},
      {"napi_create_object", 3, napi_generic_failure, "Failed to create napi Object"},
      {"napi_create_uint32", 2, napi_generic_failure,
       "Failed to convert unsigned 8-bit integer into a JavaScript value"},
      {"napi_create_uint32", 1, napi_generic_failure,
       "Failed to convert unsigned 32-bit integer into a JavaScript value"},
      {"napi_create_string_utf8", 4, napi_string_expected,
       "Failed to convert string into a JavaScript value"},
      {"napi_create_date", 1, napi_date_expected,
       "Failed to convert date-time into a JavaScript value"},
      {"napi_create_uint32", 1, static_cast<napi_status>(23),
       "Failed to convert unsigned 32-bit integer into a JavaScript value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    // Starts the count afresh, so that nth refers to this row's conversion and not to calls left
    // from the row before.
    fake::reset();
    fake::fail(c.function, c.nth, c.status);
    auto value = to_js(fake::env(), report());
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().reason, c.reason);
    // The expected status goes through status_of as well, so this checks that to_js agrees with
    // that mapping, whatever it yields for the number 23.
    EXPECT_EQ(value.error().status, system_info_node::status_of(c.status));
    // Building stopped at the failing call.
    EXPECT_EQ(fake::host().calls.back(), c.function);
  }
}

TEST_F(Conversion, FailingDoubleAndNull) {
  // usage makes the first double and swapUsage the second, so the record needs its swap figures
  // for this failure to be reached.
  fake::fail("napi_create_double", 2, napi_generic_failure);
  auto memory_value = to_js(fake::env(), memory(true));
  ASSERT_FALSE(memory_value);
  EXPECT_EQ(memory_value.error().reason, "Failed to convert double into a JavaScript value");
  EXPECT_EQ(fake::host().calls.back(), "napi_create_double");  // swapUsage, the last field

  fake::reset();
  fake::fail("napi_get_null", 1, napi_generic_failure);
  auto null_value = to_js(fake::env(), std::optional<Item>{});
  ASSERT_FALSE(null_value);
  EXPECT_EQ(null_value.error().reason, "Failed to convert null into a JavaScript value");
}

TEST_F(Conversion, ValueIsMadeBeforeItsKeyAndSetAfter) {
  auto value = to_js(fake::env(), Item{1, "x"});
  ASSERT_TRUE(value);
  // The level field shows the order, as its value and key use different functions; for label both
  // are string calls and look alike in the log.
  EXPECT_EQ(fake::host().calls,
            (std::vector<std::string>{"napi_create_object", "napi_create_uint32",
                                      "napi_create_string_utf8", "napi_set_property",
                                      "napi_create_string_utf8", "napi_create_string_utf8",
                                      "napi_set_property"}));
}

}  // namespace

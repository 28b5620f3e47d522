// sys/devices/system/edac/mc/: the counts of each controller and row, the
// entries that are not controllers, and files that fail.
#include "platform/edac.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using platform::EdacController;
using platform::Source;

// Relative to the seam's root, hence no leading slash; the overlay keys and event names below are
// built from it.
constexpr const char* kMc0 = "sys/devices/system/edac/mc/mc0";

TEST(Edac, ControllersAndRowsOfAServer) {
  test::FakeOs os(test::fixture("server-storage"));
  std::vector<EdacController> mcs;
  ASSERT_TRUE(platform::read_edac(os, mcs).ok());
  ASSERT_EQ(mcs.size(), 2u);  // "power" is no controller
  EXPECT_EQ(mcs[0].index, 0u);
  // A controller's count cannot be derived from its rows: the 2 uncorrectable errors here exceed
  // the 0 and 1 of the rows below, the remaining one being unplaced.
  EXPECT_EQ(mcs[0].correctable, 11u);
  EXPECT_EQ(mcs[0].uncorrectable, 2u);
  EXPECT_EQ(mcs[0].correctable_unplaced, 3u);
  EXPECT_EQ(mcs[0].uncorrectable_unplaced, 1u);
  ASSERT_EQ(mcs[0].csrows.size(), 2u);
  EXPECT_EQ(mcs[0].csrows[0].correctable, 5u);
  EXPECT_EQ(mcs[0].csrows[0].uncorrectable, 0u);
  EXPECT_EQ(mcs[0].csrows[1].index, 1u);
  EXPECT_EQ(mcs[0].csrows[1].correctable, 6u);
  EXPECT_EQ(mcs[0].csrows[1].uncorrectable, 1u);
  EXPECT_EQ(mcs[1].index, 1u);
  ASSERT_EQ(mcs[1].csrows.size(), 1u);
}

TEST(Edac, CountTexts) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> count;
  };
  // The whole text must be one decimal number, with blanks around it allowed. The largest 64-bit
  // value is accepted and one more gives nullopt instead of wrapping to 0. A sign, a second
  // number, a hex prefix or no digits give nullopt too, so a bad text is never taken for a count
  // of 0.
  const Case cases[] = {
      {"0\n", 0},          {"42\n", 42},   {"  7 \n", 7}, {"18446744073709551615\n", UINT64_MAX},
      {"18446744073709551616\n", {}},     {"-1\n", {}},   {"", {}},      {"\n", {}},
      {"1 2\n", {}},       {"0x10\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::parse_edac_count(c.text), c.count);
  }
}

TEST(Edac, FailuresOfTheTree) {
  struct Case {
    const char* what;
    const char* fail;            // the event that fails, "" for none
    const char* file, *text;     // an overlay, "" for none
    Source::State state;
    std::size_t controllers;
  };
  // These strings need names because the cases keep bare pointers into them, which must stay valid
  // until the loop ends.
  const std::string ce = std::string(kMc0) + "/ce_count";
  const std::string row = std::string(kMc0) + "/csrow1/ue_count";
  const std::string read_ce = "read " + ce;
  const std::string open_mc1 = "open sys/devices/system/edac/mc/mc1";
  // A bad count costs no controller, so both remain in the list. A controller that cannot be
  // opened is left out, which leaves 1, and without the directory there are 0.
  const Case cases[] = {
      {"a garbled controller count", "", ce.c_str(), "eleven\n", Source::State::malformed, 2},
      {"a garbled row count", "", row.c_str(), "\n", Source::State::malformed, 2},
      {"an unreadable count", read_ce.c_str(), "", "", Source::State::unreadable, 2},
      {"a controller that cannot be opened", open_mc1.c_str(), "", "", Source::State::unreadable, 1},
      {"the directory cannot be opened", "open sys/devices/system/edac/mc", "", "",
       Source::State::unreadable, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os(test::fixture("server-storage"));
    os.fail = c.fail;
    os.fail_errno = EACCES;
    // Cases that fail an event name no file, and the fixture's texts then stay as they are.
    if (*c.file) os.files[c.file] = c.text;
    std::vector<EdacController> mcs;
    Source source = platform::read_edac(os, mcs);
    EXPECT_EQ(source.state, c.state);
    // A malformed text comes from a read that succeeded, so there is an errno to compare only for
    // the unreadable cases.
    if (source.state == Source::State::unreadable) {
      EXPECT_EQ(source.error, EACCES);
    }
    EXPECT_EQ(mcs.size(), c.controllers);
  }
}

TEST(Edac, MachineWithoutEdacReadsNothing) {
  test::FakeOs os;
  // The list starts with one entry to show that a reading clears what the caller passed in, even
  // when it finds nothing.
  std::vector<EdacController> mcs(1);
  EXPECT_TRUE(platform::read_edac(os, mcs).ok());
  EXPECT_TRUE(mcs.empty());
}

}  // namespace

// sys/class/dmi/id: each attribute trimmed, a blank one "", one the kernel
// lacks or keeps for root absent; the dmi group null without DMI.
#include "platform/dmi.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "counters.h"
#include "fake_os.h"

namespace {

namespace sc = system_info_counters;

// Looks an attribute up by file name: `kDmiAttributes` and `values` run in parallel, so the index
// of the name is the index of its value. A misspelled name is reported as a test failure, since
// the nullopt returned for it would otherwise pass for an attribute without a value.
std::optional<std::string> value(const platform::Dmi& dmi, std::string_view name) {
  for (std::size_t i = 0; i < platform::kDmiAttributes.size(); ++i) {
    if (platform::kDmiAttributes[i] == name) return dmi.values[i];
  }
  ADD_FAILURE() << "no attribute " << name;
  return std::nullopt;
}

// Requests the dmi group alone, so the number of failures checked below concerns that source only.
sc::Counters read_dmi_group(const test::FakeOs& os) {
  sc::Groups g;
  g.add(sc::Group::dmi);
  return sc::read_counters(os, g, {});
}

TEST(Dmi, AttributesOfAServer) {
  test::FakeOs os(test::fixture("server-storage"));
  sc::Counters c = read_dmi_group(os);
  EXPECT_TRUE(c.failures.empty());
  // Two optionals are nested here: on a machine without DMI the outer one is still set and the
  // inner one empty. Both must hold a value before the double dereference below.
  ASSERT_TRUE(c.dmi && *c.dmi);
  const sc::DmiCounters& d = **c.dmi;
  EXPECT_EQ(d.biosDate, "03/14/2023");
  EXPECT_EQ(d.biosRelease, "5.27");
  EXPECT_EQ(d.biosVendor, "American Megatrends International, LLC.");
  EXPECT_EQ(d.biosVersion, "2.6a");
  EXPECT_EQ(d.boardAssetTag, "Default string");
  EXPECT_EQ(d.boardName, "X12DPi-NT6");
  EXPECT_EQ(d.boardSerial, "OM219S012345");
  EXPECT_EQ(d.boardVendor, "Supermicro");
  EXPECT_EQ(d.boardVersion, "1.02");
  EXPECT_EQ(d.chassisAssetTag, "Default string");
  EXPECT_EQ(d.chassisSerial, "C8270LK12AB3456");
  // The type is compared as text like every other attribute, not as a number.
  EXPECT_EQ(d.chassisType, "17");
  EXPECT_EQ(d.chassisVendor, "Supermicro");
  EXPECT_EQ(d.chassisVersion, "0123456789");
  EXPECT_EQ(d.productFamily, "Family");
  EXPECT_EQ(d.productName, "SYS-1029P-WTR");
  EXPECT_EQ(d.productSerial, "S391234X1234567");
  EXPECT_EQ(d.productSku, "Default string");
  EXPECT_EQ(d.productUuid, "00000000-0000-0000-0000-3cecef123456");
  EXPECT_EQ(d.productVersion, "0123456789");
  EXPECT_EQ(d.systemVendor, "Supermicro");
}

TEST(Dmi, AttributeTexts) {
  struct Case {
    const char* text;
    const char* value;
  };
  // Blanks and the line feed go from both ends while inner spaces stay. Blank or empty text gives
  // "", which differs from nullopt, the result for a file that could not be read.
  const Case cases[] = {
      {"X12DPi-NT6\n", "X12DPi-NT6"},
      {"  To Be Filled By O.E.M.  \n", "To Be Filled By O.E.M."},
      {"no line feed", "no line feed"},
      {" \n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each text is tried twice, on the parser directly and then through a whole reading of the
    // tree.
    EXPECT_EQ(platform::parse_dmi_value(c.text), c.value);
    test::FakeOs os(test::fixture("server-storage"));
    // The overlay is found before the fixture tree and replaces this one file, so `board_vendor`
    // below must still come from the fixture.
    os.files["sys/class/dmi/id/board_name"] = c.text;
    std::optional<platform::Dmi> dmi;
    ASSERT_TRUE(platform::read_dmi(os, dmi).ok());
    ASSERT_TRUE(dmi);
    EXPECT_EQ(value(*dmi, "board_name"), c.value);
    EXPECT_EQ(value(*dmi, "board_vendor"), "Supermicro");
  }
}

// A file for root only (EACCES to others), or one this kernel lacks, has no
// value and fails nothing; any other failed read is the source's, the other
// attributes read all the same.
TEST(Dmi, UnreadableFiles) {
  struct Case {
    int error;
    bool fails;
  };
  for (const Case& c : {Case{EACCES, false}, Case{EPERM, false}, Case{ENOENT, false}, Case{EIO, true}}) {
    SCOPED_TRACE(c.error);
    // Builds a fresh seam for each of the two readings below. The seam lasts only until the end of
    // the statement that calls this, so the results are checked after it is gone.
    auto failing = [&] {
      auto os = std::make_unique<test::FakeOs>(test::fixture("server-storage"));
      os->fail = "read sys/class/dmi/id/product_serial";
      os->fail_errno = c.error;
      return os;
    };
    std::optional<platform::Dmi> dmi;
    platform::Source source = platform::read_dmi(*failing(), dmi);
    EXPECT_EQ(source.ok(), !c.fails);
    if (c.fails) {
      EXPECT_EQ(source.error, c.error);
    }
    // Even with EIO the record is there: the source carries the error, and just the one attribute
    // lacks a value.
    ASSERT_TRUE(dmi);
    EXPECT_EQ(value(*dmi, "product_serial"), std::nullopt);
    EXPECT_EQ(value(*dmi, "product_name"), "SYS-1029P-WTR");

    // The same failure seen through the counters: EIO adds one entry to `failures`, the other
    // three errors add none, and the group is filled in either way.
    sc::Counters counters = read_dmi_group(*failing());
    EXPECT_EQ(counters.failures.size(), c.fails ? 1u : 0u);
    ASSERT_TRUE(counters.dmi && *counters.dmi);
    EXPECT_EQ((*counters.dmi)->productSerial, std::nullopt);
  }
}

TEST(Dmi, NoDmiAndAnUnreadableDirectory) {
  // The default root is an empty tree, so there is no DMI directory at all, which counts as an
  // answer and not as a failure.
  test::FakeOs none;
  sc::Counters c = read_dmi_group(none);
  EXPECT_TRUE(c.failures.empty());
  ASSERT_TRUE(c.dmi);
  EXPECT_EQ(*c.dmi, std::nullopt);

  auto failing = [] {
    auto os = std::make_unique<test::FakeOs>(test::fixture("server-storage"));
    // Here the directory itself fails. EACCES, harmless on a single attribute, now makes the whole
    // source unreadable and leaves no record.
    os->fail = "open sys/class/dmi/id";
    os->fail_errno = EACCES;
    return os;
  };
  std::optional<platform::Dmi> dmi;
  platform::Source source = platform::read_dmi(*failing(), dmi);
  EXPECT_EQ(source.state, platform::Source::State::unreadable);
  EXPECT_EQ(source.error, EACCES);
  EXPECT_EQ(dmi, std::nullopt);
  sc::Counters failed = read_dmi_group(*failing());
  ASSERT_EQ(failed.failures.size(), 1u);
  EXPECT_EQ(failed.failures[0].group, "dmi");
  // The reported path is absolute, although the seam's events name paths relative to its root.
  EXPECT_EQ(failed.failures[0].path, "/sys/class/dmi/id");
}

}  // namespace

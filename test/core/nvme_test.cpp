// sys/class/nvme/: each controller's attributes, trimmed, absent when not
// there.
#include "platform/nvme.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using platform::NvmeController;

TEST(Nvme, ControllersOfAServer) {
  test::FakeOs os(test::fixture("server-storage"));
  std::vector<NvmeController> out;
  ASSERT_TRUE(platform::read_nvme(os, out).ok());
  // Must hold before the indexing below. The checks also fix the order of the result, nvme0 before
  // nvme1.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, "nvme0");
  EXPECT_EQ(out[0].model, "Samsung SSD 970 EVO Plus 1TB");
  EXPECT_EQ(out[0].serial, "S4EWNX0R123456A");
  EXPECT_EQ(out[0].firmware_rev, "2B2QEXM7");
  EXPECT_EQ(out[0].state, "live");
  EXPECT_EQ(out[1].name, "nvme1");
  EXPECT_EQ(out[1].state, "resetting");
}

TEST(Nvme, AttributeTexts) {
  struct Case {
    const char* text;
    std::optional<std::string> model;
  };
  // Blanks go from both ends while those inside the text stay. A text with nothing left after
  // trimming is absent, not an empty string.
  const Case cases[] = {
      {"Samsung SSD 970 EVO Plus 1TB\n", "Samsung SSD 970 EVO Plus 1TB"},
      {"  padded by a target    \n", "padded by a target"},
      {"no line feed", "no line feed"},
      {"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test::FakeOs os(test::fixture("server-storage"));
    // Replaces one attribute on top of the fixture. The serial checked below still comes from the
    // fixture, so an odd model must not disturb its neighbours.
    os.files["sys/class/nvme/nvme0/model"] = c.text;
    std::vector<NvmeController> out;
    ASSERT_TRUE(platform::read_nvme(os, out).ok());
    EXPECT_EQ(out.at(0).model, c.model);
    EXPECT_EQ(out.at(0).serial, "S4EWNX0R123456A");
  }
}

TEST(Nvme, MissingClassAndFailures) {
  test::FakeOs none;
  std::vector<NvmeController> out;
  // A machine without the class directory is a success with no controllers, not an error.
  EXPECT_TRUE(platform::read_nvme(none, out).ok());
  EXPECT_TRUE(out.empty());

  test::FakeOs unreadable(test::fixture("server-storage"));
  // A failed read of one attribute costs that field alone: the controller stays in the list with
  // its model, and the call still succeeds.
  unreadable.fail = "read sys/class/nvme/nvme1/serial";
  ASSERT_TRUE(platform::read_nvme(unreadable, out).ok());
  EXPECT_EQ(out.at(1).serial, std::nullopt);
  EXPECT_EQ(out.at(1).model, "INTEL SSDPE2KX040T8");

  // Failures on a directory, whether the class or one controller, fail the whole read, unlike a
  // failed attribute. EACCES is set because a class that does not exist is accepted as empty
  // above.
  for (const char* fail : {"open sys/class/nvme", "list sys/class/nvme", "open sys/class/nvme/nvme0"}) {
    SCOPED_TRACE(fail);
    test::FakeOs os(test::fixture("server-storage"));
    os.fail = fail;
    os.fail_errno = EACCES;
    platform::Source source = platform::read_nvme(os, out);
    EXPECT_EQ(source.state, platform::Source::State::unreadable);
    EXPECT_EQ(source.error, EACCES);
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "fake_os.h"
#include "platform/os.h"

namespace {

TEST(ReadFile, ReadsToEndOfFileBeyondTheFirstPage) {
  // Two and a half pages: the buffer must grow, and every byte arrive.
  platform::Os os(test::fixture("large-file"));
  std::string text;
  ASSERT_TRUE(os.read_file("data", text));
  ASSERT_EQ(text.size(), 10'000u);
  for (std::size_t i = 0; i < text.size(); ++i) {
    ASSERT_EQ(text[i], static_cast<char>('a' + i % 26)) << i;
  }
}

TEST(ReadFile, MissingFileAndDirectoryFail) {
  platform::Os os(test::fixture("large-file"));
  std::string text = "stale";
  EXPECT_FALSE(os.read_file("missing", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(os.read_file("", text));  // the root itself is a directory
}

TEST(ReadFile, RootWithoutTrailingSlash) {
  std::string root = test::fixture("large-file");
  root.pop_back();
  platform::Os os(root);
  std::string text;
  EXPECT_TRUE(os.read_file("data", text));
}

TEST(ReadFile, ProcFilesOfSizeZero) {
  // /proc reports size 0; the reader must not trust it.
  std::string text;
  ASSERT_TRUE(platform::live_os().read_file("proc/self/status", text));
  EXPECT_NE(text.find("Pid:"), std::string::npos);
}

}  // namespace

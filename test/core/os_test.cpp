/*
 * Checks reading files and listing directories through the live system interface, against fixture
 * trees on disk and the machine's own /proc. A LiveOs is given a root and resolves relative paths
 * under it; live_os() is used with paths such as proc/self/status. Files are read either by path
 * or relative to an open Dir, and both ways must give the same bytes. Output strings and vectors
 * are reused between calls, so several tests fill them with stale data first and expect a failed
 * call to empty them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "fake_os.h"
#include "platform/os.h"

namespace {

TEST(ReadFile, ReadsToEndOfFileBeyondTheFirstPage) {
  // Two and a half pages: the buffer must grow, and every byte arrive.
  platform::LiveOs os(test::fixture("large-file"));
  std::string text;
  ASSERT_TRUE(os.read_file("data", text));
  ASSERT_EQ(text.size(), 10'000u);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The letters repeat after 26 bytes, and 4096 leaves 14 when divided by 26. A page of that
    // size lost or read twice would therefore shift the letters, which a check of the length alone
    // could miss.
    ASSERT_EQ(text[i], static_cast<char>('a' + i % 26)) << i;
  }
}

TEST(ReadFile, MissingFileAndDirectoryFail) {
  platform::LiveOs os(test::fixture("large-file"));
  // Filled beforehand so that the check for an empty string proves the failed read cleared it.
  std::string text = "stale";
  EXPECT_FALSE(os.read_file("missing", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(os.read_file("", text));  // the root itself is a directory
}

TEST(ReadFile, RootWithoutTrailingSlash) {
  std::string root = test::fixture("large-file");
  // Takes off the slash that ends the fixture path. The reader then has to put the separator
  // between root and "data" itself.
  root.pop_back();
  platform::LiveOs os(root);
  std::string text;
  EXPECT_TRUE(os.read_file("data", text));
}

TEST(ReadFile, ProcFilesOfSizeZero) {
  // /proc reports size 0; the reader must not trust it.
  std::string text;
  ASSERT_TRUE(platform::live_os().read_file("proc/self/status", text));
  // Looks for a field rather than a length, since the contents differ from run to run.
  EXPECT_NE(text.find("Pid:"), std::string::npos);
}

}  // namespace

namespace {

TEST(Dir, ListsAndReadsRelativeToTheHandle) {
  platform::LiveOs os(test::fixture("x86-desktop"));
  platform::Dir proc = os.open_dir("proc/");
  ASSERT_TRUE(proc.is_open());
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(os.list_dir(proc, entries));
  std::vector<std::string> names;
  for (const auto& e : entries) {
    names.push_back(e.name);
    EXPECT_EQ(e.type, DT_REG) << e.name;
  }
  // The system lists a directory in no promised order. Comparing the whole sorted list also shows
  // that "." and ".." are left out.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cpuinfo", "stat"}));
  // Listed twice through one handle, the same entries come back.
  ASSERT_TRUE(os.list_dir(proc, entries));
  // A directory handle keeps its position, so a second listing without going back to the start
  // would find nothing. Entries appended to the old ones would make four instead of two.
  EXPECT_EQ(entries.size(), 2u);

  std::string by_handle, by_path;
  ASSERT_TRUE(os.read_file_at(proc, "stat", by_handle));
  ASSERT_TRUE(os.read_file("proc/stat", by_path));
  EXPECT_EQ(by_handle, by_path);
  EXPECT_FALSE(os.read_file_at(proc, "missing", by_handle));
  EXPECT_EQ(by_handle, "");

  // An empty path opens the root itself, and proc is then opened relative to that handle.
  platform::Dir root = os.open_dir("");
  platform::Dir again = os.open_dir_at(root, "proc");
  ASSERT_TRUE(again.is_open());
  EXPECT_TRUE(os.read_file_at(again, "cpuinfo", by_handle));
  EXPECT_NE(by_handle, "");
}

TEST(Dir, ClosedHandlesAnswerNothing) {
  platform::LiveOs os(test::fixture("x86-desktop"));
  platform::Dir missing = os.open_dir("sys/nowhere");
  EXPECT_FALSE(missing.is_open());
  EXPECT_FALSE(os.open_dir("proc/stat").is_open());  // a file, not a directory
  std::vector<platform::DirEntry> entries{{"stale", DT_REG}};
  EXPECT_FALSE(os.list_dir(missing, entries));
  EXPECT_TRUE(entries.empty());
  std::string text = "stale";
  EXPECT_FALSE(os.read_file_at(missing, "stat", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(os.open_dir_at(missing, "x").is_open());

  // A moved-from handle is closed; the descriptor moves with the handle.
  platform::Dir proc = os.open_dir("proc");
  platform::Dir moved = std::move(proc);
  EXPECT_FALSE(proc.is_open());
  EXPECT_TRUE(os.read_file_at(moved, "stat", text));
}

TEST(Dir, ListsLiveProcWithItsProcesses) {
  const platform::Os& os = platform::live_os();
  platform::Dir proc = os.open_dir("proc");
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(os.list_dir(proc, entries));
  // The test's own process is sure to be in /proc while it runs, which makes it a dependable entry
  // to look for.
  std::string self = std::to_string(::getpid());
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const platform::DirEntry& e) { return e.name == self; });
  ASSERT_NE(it, entries.end());
  EXPECT_EQ(it->type, DT_DIR);
}

}  // namespace

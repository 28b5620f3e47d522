// The *.prom files of a directory the user names: which entries are read,
// their texts and modification times, and entries that cannot be read.
#include "platform/textfile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

using platform::TextFile;

// Tests below append "/backup.prom" and the like to this path and build failure strings from it,
// so the slash must go or the joined paths would hold two. The fixture path must not be empty, as
// pop_back on an empty string is undefined.
std::string fixture_dir() {
  std::string dir = test::fixture("textfile-good-and-bad");
  dir.pop_back();  // the trailing '/'
  return dir;
}

// The checks go by index, so they hold read_text_files to name order as well as to content.
TEST(Textfile, EveryPromEntryByName) {
  test::FakeOs os;
  std::vector<TextFile> files;
  ASSERT_TRUE(platform::read_text_files(os, fixture_dir().c_str(), files).ok());
  ASSERT_EQ(files.size(), 4u);  // not notes.txt, not backup.prom.tmp
  EXPECT_EQ(files[0].name, "backup.prom");
  EXPECT_EQ(files[0].error, 0);
  // Only this one line is looked for, so other text in the fixture may change without breaking the
  // test.
  EXPECT_NE(files[0].text.find("backup_last_success_seconds{job=\"nightly\"} 1.7e+09\n"),
            std::string::npos);
  // A fixture's time depends on when the tree was written to disk, so only its sign is checked
  // here. ModificationTimeOfTheFileRead checks exact seconds.
  EXPECT_GT(files[0].mtime_seconds, 0);
  EXPECT_EQ(files[1].name, "broken.prom");
  EXPECT_EQ(files[1].error, 0);  // read; whether it parses is not asked here
  EXPECT_EQ(files[2].name, "empty.prom");
  EXPECT_EQ(files[2].error, 0);
  EXPECT_EQ(files[2].text, "");
  EXPECT_EQ(files[3].name, "subdir.prom");
  // A directory whose name ends in .prom is still listed, with the error that reading it gives.
  EXPECT_EQ(files[3].error, EISDIR);
}

TEST(Textfile, Names) {
  struct Case {
    const char* name;
    bool read;
  };
  // A name counts when it ends in ".prom", in lower case and with the dot. Nothing needs to stand
  // before the dot, so ".prom" itself passes.
  const Case cases[] = {
      {"a.prom", true},      {".hidden.prom", true}, {".prom", true},     {"a.prom.tmp", false},
      {"a.PROM", false},     {"a.prom~", false},     {"prom", false},     {"a_prom", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::is_text_file_name(c.name), c.read);
  }
}

TEST(Textfile, ModificationTimeOfTheFileRead) {
  std::string pattern = (std::filesystem::temp_directory_path() / "textfile-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so pattern is the real path only after
  // this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  // The temporary stream closes at the end of the statement. The text is therefore on file before
  // utimensat runs, and no later write moves the time.
  std::ofstream(dir / "jobs.prom") << "jobs_total 3\n";
  std::ofstream(dir / "target") << "linked 1\n";
  // The target is relative to the link's own directory. "target" lacks the suffix, so it is
  // reached only through the link and two files are expected, not three.
  std::filesystem::create_symlink("target", dir / "linked.prom");
  // Whole seconds with a fraction: the fraction is dropped.
  struct timespec jobs[2] = {{1700000000, 900000000}, {1700000123, 987654321}};
  // Element 0 is the access time and element 1 the modification time. They differ so that a reader
  // taking the wrong one fails: 1600000042 is expected, not 1600000000.
  struct timespec target[2] = {{1600000000, 0}, {1600000042, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "jobs.prom").c_str(), jobs, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "target").c_str(), target, 0), 0);

  test::FakeOs os;
  std::vector<TextFile> files;
  ASSERT_TRUE(platform::read_text_files(os, dir.c_str(), files).ok());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "jobs.prom");
  EXPECT_EQ(files[0].mtime_seconds, 1700000123);
  EXPECT_EQ(files[0].text, "jobs_total 3\n");
  // A link gives its target's time and text.
  EXPECT_EQ(files[1].name, "linked.prom");
  EXPECT_EQ(files[1].mtime_seconds, 1600000042);
  EXPECT_EQ(files[1].text, "linked 1\n");
  std::filesystem::remove_all(dir);
}

TEST(Textfile, FailuresOfTheDirectoryAndOfOneFile) {
  const std::string dir = fixture_dir();
  {
    test::FakeOs os;
    os.fail = "read " + dir + "/backup.prom";
    os.fail_errno = EACCES;
    std::vector<TextFile> files;
    // One unreadable file does not fail the whole read: it keeps its place in the list with its
    // errno and no text.
    ASSERT_TRUE(platform::read_text_files(os, dir.c_str(), files).ok());
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].error, EACCES);
    EXPECT_EQ(files[0].text, "");
    EXPECT_EQ(files[1].error, 0);
  }
  struct Case {
    const char* what;
    std::string directory, fail;
    int error;
  };
  // The first two cases expect errors other than the EACCES set in os.fail_errno, so those must
  // come from the paths themselves.
  const Case cases[] = {
      {"a directory that does not exist", dir + "/nonexistent", "", ENOENT},
      {"a file, not a directory", dir + "/notes.txt", "", ENOTDIR},
      {"cannot be opened", dir, "open " + dir, EACCES},
      {"cannot be listed", dir, "list " + dir, EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os;
    os.fail = c.fail;
    os.fail_errno = EACCES;
    // The list starts with one element so that the final check shows a failed read clears it.
    std::vector<TextFile> files(1);
    platform::Source source = platform::read_text_files(os, c.directory.c_str(), files);
    EXPECT_EQ(source.state, platform::Source::State::unreadable);
    EXPECT_EQ(source.error, c.error);
    EXPECT_TRUE(files.empty());
  }
}

}  // namespace

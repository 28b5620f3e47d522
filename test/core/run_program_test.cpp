// The live child-process call, against the system's own sh.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "scoped_env.h"

namespace {

std::optional<platform::ProgramRun> run(std::vector<std::string_view> args,
                                        std::string_view program = "sh") {
  return platform::live_os().run_program(program, args);
}

std::optional<platform::ProgramRun> shell(std::string_view script) {
  return run({"-c", script});
}

int open_descriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  while (dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
  ::closedir(dir);
  return count;
}

// True when this process has no child left, running or unreaped.
bool no_child_left() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(RunProgram, ArgumentsOutputAndExitStatus) {
  // Arguments arrive as given, unsplit and unexpanded: no shell between.
  auto words = run({"-c", "printf '[%s]' \"$0\" \"$@\"", "first", "two words", "$HOME", ""});
  ASSERT_TRUE(words);
  EXPECT_EQ(words->output, "[first][two words][$HOME][]");
  EXPECT_TRUE(WIFEXITED(words->status) && WEXITSTATUS(words->status) == 0);

  auto bytes = shell("printf 'a\\377\\000b'; exit 3");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->output, std::string("a\xff\0b", 4));
  EXPECT_TRUE(WIFEXITED(bytes->status) && WEXITSTATUS(bytes->status) == 3);

  auto killed = shell("printf partial; kill -KILL $$");
  ASSERT_TRUE(killed);
  EXPECT_EQ(killed->output, "partial");
  EXPECT_TRUE(WIFSIGNALED(killed->status) && WTERMSIG(killed->status) == SIGKILL);
  EXPECT_TRUE(no_child_left());
}

TEST(RunProgram, LookedUpOnPath) {
  test::ScopedEnv env;
  env.set("PATH", "/nonexistent-directory");
  EXPECT_FALSE(run({"-c", "true"}));
  env.set("PATH", "/nonexistent-directory:/usr/bin:/bin");
  EXPECT_TRUE(run({"-c", "true"}));
  EXPECT_FALSE(run({}, "no-such-program-anywhere"));
  EXPECT_TRUE(no_child_left());
}

TEST(RunProgram, StandardInputIsEmptyAndNoOtherDescriptorIsInherited) {
  // This process's standard input holds data, and it has a descriptor
  // without close-on-exec: the child must see neither.
  int data[2];
  ASSERT_EQ(::pipe(data), 0);
  ASSERT_EQ(::write(data[1], "leaked", 6), 6);
  ::close(data[1]);
  int saved_stdin = ::dup(STDIN_FILENO);
  ASSERT_EQ(::dup2(data[0], STDIN_FILENO), STDIN_FILENO);
  ::close(data[0]);
  int inheritable = ::fcntl(STDERR_FILENO, F_DUPFD, 100);
  ASSERT_GE(inheritable, 100);

  auto seen = shell("wc -c; [ -e /proc/self/fd/" + std::to_string(inheritable) +
                    " ] && echo inherited; exit 0");

  ::dup2(saved_stdin, STDIN_FILENO);
  ::close(saved_stdin);
  ::close(inheritable);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->output, "0\n");
}

TEST(RunProgram, MegabytesOnBothStreamsAndAnEarlyClose) {
  // Standard error must not fill up while standard output is read.
  auto big = shell("head -c 3000000 /dev/zero >&2; head -c 5000000 /dev/zero; head -c 1000000 /dev/zero >&2");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->output, std::string(5'000'000, '\0'));

  // Output closed before the exit: the call still waits for the status.
  auto early = shell("printf done; exec >&-; sleep 0.2; exit 4");
  ASSERT_TRUE(early);
  EXPECT_EQ(early->output, "done");
  EXPECT_EQ(WEXITSTATUS(early->status), 4);
  EXPECT_TRUE(no_child_left());
}

TEST(RunProgram, OutputAboveTheCapIsDrainedAndRefused) {
  auto refused = shell("head -c 67108865 /dev/zero");
  EXPECT_FALSE(refused);
  EXPECT_TRUE(no_child_left());
}

TEST(RunProgram, LeavesNoDescriptorOrChildBehind) {
  int before = open_descriptors();
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(shell(i % 2 ? "exit 1" : "printf x"));
    ASSERT_FALSE(run({}, "no-such-program-anywhere"));
  }
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_TRUE(no_child_left());
}

}  // namespace

// statvfs of many mounts under one deadline, against a seam whose statvfs
// blocks for chosen mount points until the test lets them go. These tests
// block helper threads on purpose: CTest gives them a timeout, so a fault
// fails them instead of hanging the run.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "counters.h"
#include "fake_os.h"
#include "platform/space_questions.h"
#include "system_info_core/disk.h"

namespace {

using platform::SpaceAnswer;
using platform::SpaceQuestion;
using Kind = platform::SpaceAnswer::Kind;
using namespace std::chrono_literals;

// Every mount answers 1000 blocks of 4096 bytes, but "/denied" and
// "/mnt/my disk" fail with EACCES and the mount points in `blocked` wait
// until released. Its own
// lock: statvfs runs on helper threads.
class BlockingOs : public test::FakeOs {
 public:
  explicit BlockingOs(std::set<std::string> blocked, std::string root = test::empty_root())
      : FakeOs(std::move(root)), blocked_(std::move(blocked)) {}

  // A test that blocks a mount releases it and waits for its question to
  // return before the seam goes.
  ~BlockingOs() override {
    release_all();
    while (platform::unanswered_space_questions() != 0) std::this_thread::sleep_for(1ms);
  }

  int statvfs(const char* path, struct statvfs* buf) const override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++calls_[path];
    released_.wait(lock, [&] { return blocked_.count(path) == 0; });
    if (std::string_view(path) == "/denied" || std::string_view(path) == "/mnt/my disk") {
      errno = EACCES;
      return -1;
    }
    *buf = {};
    buf->f_frsize = 4096;
    buf->f_blocks = 1000;
    buf->f_bfree = 300;
    buf->f_bavail = 200;
    buf->f_files = 50;
    buf->f_ffree = 40;
    buf->f_fsid = 7;
    return 0;
  }
  void release(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    blocked_.erase(path);
    released_.notify_all();
  }
  void release_all() {
    std::lock_guard<std::mutex> lock(mutex_);
    blocked_.clear();
    released_.notify_all();
  }
  int calls(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_[path];
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable released_;
  mutable std::map<std::string, int> calls_;
  std::set<std::string> blocked_;
};

void wait_until_answered() {
  while (platform::unanswered_space_questions() != 0) std::this_thread::sleep_for(1ms);
}

std::vector<SpaceAnswer> ask(const BlockingOs& os, const std::vector<std::string>& mounts,
                             std::chrono::milliseconds timeout) {
  std::vector<SpaceQuestion> questions;
  for (const std::string& m : mounts) questions.push_back({m, "dev"});
  std::vector<SpaceAnswer> answers(mounts.size());
  platform::ask_space(os, questions, timeout, answers);
  return answers;
}

// What each mount should get while the ones marked blocked hang: their
// own "timeout", and every other mount its answer, wherever in the batch
// the blocked ones stand.
TEST(SpaceQuestions, ABlockedMountTimesOutAndTheOthersAreAnswered) {
  struct Case {
    const char* what;
    std::vector<std::string> mounts;
    std::set<std::string> blocked;
  };
  const Case cases[] = {
      {"blocked first", {"/hung", "/", "/denied", "/data"}, {"/hung"}},
      {"blocked in the middle", {"/", "/hung", "/denied", "/data"}, {"/hung"}},
      {"blocked last", {"/", "/denied", "/data", "/hung"}, {"/hung"}},
      {"three blocked in a row", {"/", "/hung1", "/hung2", "/hung3", "/denied", "/data"},
       {"/hung1", "/hung2", "/hung3"}},
      {"all blocked", {"/hung1", "/hung2"}, {"/hung1", "/hung2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockingOs os(c.blocked);
    std::vector<SpaceAnswer> answers = ask(os, c.mounts, 500ms);
    for (std::size_t i = 0; i < c.mounts.size(); ++i) {
      SCOPED_TRACE(c.mounts[i]);
      const std::string& m = c.mounts[i];
      if (c.blocked.count(m) != 0) {
        EXPECT_EQ(answers[i].kind, Kind::timeout);
      } else if (m == "/denied") {
        EXPECT_EQ(answers[i].kind, Kind::failed);
        EXPECT_EQ(answers[i].error, EACCES);
      } else {
        ASSERT_EQ(answers[i].kind, Kind::figures);
        EXPECT_EQ(answers[i].figures.total, 4096000u);
        EXPECT_EQ(answers[i].figures.available, 819200u);
        EXPECT_EQ(answers[i].figures.fs_id, 7u);
      }
      EXPECT_EQ(os.calls(m), 1);
    }
    EXPECT_EQ(platform::unanswered_space_questions(), c.blocked.size());
  }
  EXPECT_EQ(platform::unanswered_space_questions(), 0u);
}

TEST(SpaceQuestions, ABlockedMountIsNotAskedAgainUntilItsQuestionReturns) {
  BlockingOs os({"/hung"});
  const std::vector<std::string> mounts = {"/", "/hung", "/data"};
  std::vector<SpaceAnswer> answers = ask(os, mounts, 100ms);
  EXPECT_EQ(answers[1].kind, Kind::timeout);
  EXPECT_EQ(platform::unanswered_space_questions(), 1u);

  // Still blocked: answered "timeout" at once, not asked again, from this
  // thread or any other (a new question would keep these calls a day).
  std::vector<std::thread> callers;
  std::vector<std::vector<SpaceAnswer>> seen(4);
  for (auto& s : seen) callers.emplace_back([&] { s = ask(os, mounts, 24h); });
  for (std::thread& t : callers) t.join();
  for (const auto& s : seen) {
    EXPECT_EQ(s[0].kind, Kind::figures);
    EXPECT_EQ(s[1].kind, Kind::timeout);
    EXPECT_EQ(s[2].kind, Kind::figures);
  }
  EXPECT_EQ(os.calls("/hung"), 1);
  EXPECT_EQ(os.calls("/"), 5);

  // The same mount point with another device is another mount: asked.
  std::vector<SpaceQuestion> other = {{"/hung", "another-device"}};
  std::vector<SpaceAnswer> other_answer(1);
  platform::ask_space(os, other, 50ms, other_answer);
  EXPECT_EQ(other_answer[0].kind, Kind::timeout);
  EXPECT_EQ(os.calls("/hung"), 2);

  // Once its questions return, the mount is asked afresh.
  os.release("/hung");
  wait_until_answered();
  answers = ask(os, mounts, 24h);
  EXPECT_EQ(answers[1].kind, Kind::figures);
  EXPECT_EQ(os.calls("/hung"), 3);
}

TEST(SpaceQuestions, ManyCallersAtOnce) {
  BlockingOs os({});
  std::vector<std::string> mounts;
  for (int i = 0; i < 40; ++i) mounts.push_back(i % 7 == 3 ? "/denied" : "/m" + std::to_string(i));
  std::vector<std::thread> callers;
  std::vector<std::vector<SpaceAnswer>> seen(8);
  for (auto& s : seen) {
    callers.emplace_back([&] {
      for (int round = 0; round < 50; ++round) s = ask(os, mounts, 24h);
    });
  }
  for (std::thread& t : callers) t.join();
  for (const auto& s : seen) {
    for (std::size_t i = 0; i < mounts.size(); ++i) {
      EXPECT_EQ(s[i].kind, mounts[i] == "/denied" ? Kind::failed : Kind::figures) << mounts[i];
    }
  }
  EXPECT_EQ(os.calls("/m0"), 8 * 50);
}

// Both users of the deadline: the disk facet lists a mount that did not
// answer as one whose statvfs failed; the counters mark it "timeout".
TEST(SpaceQuestions, TheDiskFacetUnderTheDeadline) {
  BlockingOs os({"/srv/fuse"});
  os.files["proc/mounts"] =
      "/dev/vda / ext4 rw 0 0\nstalled:/export /srv/fuse fuse.sshfs rw 0 0\n"
      "/dev/vdb /data xfs rw 0 0\n";
  system_info_core::disk::DiskInfo info = system_info_core::disk::DiskInfo::default_(os);
  ASSERT_EQ(info.disks.size(), 3u);
  // 4096000 bytes is under 1 GiB: the figures that show are the totals'
  // and the mount's own, all 0 for the one that did not answer.
  EXPECT_EQ(info.disks[1].name, "stalled:/export");
  EXPECT_EQ(info.disks[1].totalSpace, 0u);
  EXPECT_EQ(info.disks[1].freeSpace, 0u);
  EXPECT_EQ(os.calls("/"), 1);
  EXPECT_EQ(os.calls("/data"), 1);

  std::vector<system_info_core::disk::Disk> disks = {{"/dev/vda", "/", 77, 77, 77},
                                                      {"stalled:/export", "/srv/fuse", 77, 77, 77},
                                                      {"/dev/vdb", "/data", 77, 77, 77}};
  // Still blocked: listed as failing at once, not asked again.
  system_info_core::disk::fill_space(os, disks);
  EXPECT_EQ(os.calls("/srv/fuse"), 1);
  EXPECT_EQ(disks[0].total, 4096000u);
  EXPECT_EQ(disks[1].total, 0u);
  EXPECT_EQ(disks[1].available, 0u);
  EXPECT_EQ(disks[1].fs_id, std::nullopt);
  EXPECT_EQ(disks[2].available, 819200u);
}

TEST(SpaceQuestions, TheCountersUnderTheDeadline) {
  BlockingOs os({"/srv/nfs"}, test::fixture("counters-host"));
  system_info_counters::Options options;
  options.filesystem_timeout = 50ms;
  std::vector<system_info_counters::FilesystemCounters> fs =
      system_info_counters::read_filesystems(os, options);
  using opt = std::optional<double>;
  ASSERT_EQ(fs.size(), 3u);
  EXPECT_EQ(fs[0].device, "/dev/sda1");
  EXPECT_EQ(fs[0].mountPoint, "/");
  EXPECT_EQ(fs[0].fsType, "ext4");
  EXPECT_FALSE(fs[0].readOnly);
  EXPECT_EQ(fs[0].sizeBytes, opt(4096000));
  EXPECT_EQ(fs[0].freeBytes, opt(1228800));
  EXPECT_EQ(fs[0].availableBytes, opt(819200));
  EXPECT_EQ(fs[0].files, opt(50));
  EXPECT_EQ(fs[0].filesFree, opt(40));
  EXPECT_EQ(fs[0].error, std::nullopt);
  // A failed statvfs names its errno.
  EXPECT_EQ(fs[1].mountPoint, "/mnt/my disk");
  EXPECT_TRUE(fs[1].readOnly);
  EXPECT_EQ(fs[1].error, "EACCES");
  EXPECT_EQ(fs[1].sizeBytes, std::nullopt);
  // The one that hangs has no figure.
  EXPECT_EQ(fs[2].fsType, "nfs4");
  EXPECT_EQ(fs[2].error, "timeout");
  EXPECT_EQ(fs[2].sizeBytes, std::nullopt);
  EXPECT_EQ(fs[2].availableBytes, std::nullopt);
}

}  // namespace

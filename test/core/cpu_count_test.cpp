/*
 * Checks how a process's CPU limit is found and turned into a core count, in three layers. The
 * first picks the cgroup directory of a controller from the text of the cgroup list and the mount
 * table, the second lists that directory and its ancestors up to the mount point, and the third
 * combines the quotas found there with the affinity mask. The lower two layers are fed plain
 * strings and structs, while the core count runs against a TimedOs loaded from a named fixture.
 * Tests that alter files do so before the first count, or reset the memo afterwards, because the
 * quota is remembered per TimedOs.
 */
#include "platform/cpu_count.h"
#include "platform/cgroup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "timed_os.h"

namespace {

// The optional fields "shared:9 master:2" vary in number from line to line, so the filesystem type
// can only be found after the lone "-", not at a fixed column.
constexpr std::string_view kCgroup2AtRoot =
    "30 26 0:26 / /sys/fs/cgroup rw,nosuid,nodev shared:9 master:2 - cgroup2 cgroup2 rw\n";

// The expected path is the mount point plus whatever remains of the group once the mount's root is
// removed. With root /docker/ab and group /docker/ab nothing remains, so the path is the mount
// point itself; with root / the whole group is appended.
TEST(FindCgroupDir, CpuHierarchyAndMount) {
  struct Case {
    const char* what;
    std::string_view cgroup, mountinfo;
    // Empty when no usable directory may be reported, which covers malformed text as well as a
    // missing mount.
    std::optional<platform::CgroupDir> expected;
  };
  // Names must match whole, not as prefixes: cpuset is not cpu, and root /docker/ab does not hold
  // /docker/abc although the string begins with it. In the escape row the text holds \040 for a
  // space and \134 for a backslash; root "/x y" is then removed from "/x y/a", leaving "/a" to
  // append to the decoded mount point.
  const Case cases[] = {
      {"version 2 below the mount", "0::/user.slice/app.scope\n", kCgroup2AtRoot,
       platform::CgroupDir{2, "/sys/fs/cgroup", "/user.slice/app.scope", "/sys/fs/cgroup/user.slice/app.scope"}},
      {"version 2 in a cgroup namespace", "0::/\n", kCgroup2AtRoot,
       platform::CgroupDir{2, "/sys/fs/cgroup", "/", "/sys/fs/cgroup"}},
      {"a path holding a colon", "0::/a:b\n", kCgroup2AtRoot,
       platform::CgroupDir{2, "/sys/fs/cgroup", "/a:b", "/sys/fs/cgroup/a:b"}},
      {"version 1 mounted at the container's cgroup", "5:cpu,cpuacct:/docker/ab\n0::/docker/ab\n",
       "715 712 0:33 /docker/ab /sys/fs/cgroup/cpu,cpuacct ro - cgroup cgroup rw,cpu,cpuacct\n"
       "713 712 0:29 /docker/ab /sys/fs/cgroup/unified ro - cgroup2 cgroup2 rw\n",
       platform::CgroupDir{1, "/sys/fs/cgroup/cpu,cpuacct", "/docker/ab", "/sys/fs/cgroup/cpu,cpuacct"}},
      {"cpuset and cpuacct are not cpu", "4:cpuset:/a\n3:cpuacct:/a\n",
       "33 28 0:30 / /sys/fs/cgroup/cpuset rw - cgroup cgroup rw,cpuset\n"
       "34 28 0:31 / /sys/fs/cgroup/cpuacct rw - cgroup cgroup rw,cpuacct\n",
       std::nullopt},
      {"a cpu line needs a mount with the cpu option", "2:cpu:/a\n",
       "34 28 0:31 / /sys/fs/cgroup/cpuacct rw - cgroup cgroup rw,cpuacct\n", std::nullopt},
      {"no version-1 mount: version 2", "2:cpu:/a\n0::/b\n", kCgroup2AtRoot,
       platform::CgroupDir{2, "/sys/fs/cgroup", "/b", "/sys/fs/cgroup/b"}},
      {"octal escapes decoded", "0::/x y/a\n",
       "30 26 0:26 /x\\040y /sys/fs/cg\\040root\\134 rw - cgroup2 cgroup2 rw\n",
       platform::CgroupDir{2, "/sys/fs/cg root\\", "/x y/a", "/sys/fs/cg root\\/a"}},
      {"the mount whose root holds the cgroup", "0::/docker/abc\n",
       "40 30 0:26 /docker/ab /mnt/ab rw - cgroup2 cgroup2 rw\n"
       "41 30 0:26 /docker/abc/sub /mnt/sub rw - cgroup2 cgroup2 rw\n"
       "42 30 0:26 /docker/abc /mnt/abc rw - cgroup2 cgroup2 rw\n",
       platform::CgroupDir{2, "/mnt/abc", "/docker/abc", "/mnt/abc"}},
      {"a cgroup outside every mounted root", "0::/elsewhere\n",
       "40 30 0:26 /docker/ab /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n", std::nullopt},
      {"no cgroup2 mount", "0::/\n", "22 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n", std::nullopt},
      {"garbage", "cpu\n0:\n:::\n", "garbage\n1 2 3 4 5 6 -\n", std::nullopt},
      {"empty texts", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<platform::CgroupDir> got = platform::find_cgroup_dir(c.cgroup, c.mountinfo, "cpu");
    // Must be fatal: past this point both sides are known to be present or absent together, so one
    // check of got covers the dereference of c.expected too.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->version, c.expected->version);
    EXPECT_EQ(got->mount_point, c.expected->mount_point);
    EXPECT_EQ(got->group, c.expected->group);
    EXPECT_EQ(got->path, c.expected->path);
  }
}

TEST(FindCgroupDir, ByControllerName) {
  // A version-1 machine: cpu and cpuacct co-mounted, memory and pids apart,
  // and the unified hierarchy beside them.
  constexpr std::string_view kCgroup =
      "12:pids:/user.slice/u.service\n9:memory:/user.slice\n4:cpu,cpuacct:/user.slice/app\n0::/init\n";
  // The unified mount comes first on purpose of the lookup: taking the first cgroup mount would
  // give version 2 for cpu, while the expected answer prefers a version-1 hierarchy that carries
  // the controller.
  constexpr std::string_view kMountinfo =
      "30 26 0:26 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
      "31 26 0:27 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
      "32 26 0:28 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
      "33 26 0:29 / /sys/fs/cgroup/pids rw - cgroup cgroup rw,pids\n";
  // The group differs per hierarchy, so a path built from another controller's line shows up as a
  // wrong suffix, such as /user.slice for pids instead of /user.slice/u.service.
  struct Case {
    const char* controller;
    int version;
    const char* path;
  };
  const Case cases[] = {
      {"cpu", 1, "/sys/fs/cgroup/cpu,cpuacct/user.slice/app"},
      {"cpuacct", 1, "/sys/fs/cgroup/cpu,cpuacct/user.slice/app"},
      {"memory", 1, "/sys/fs/cgroup/memory/user.slice"},
      {"pids", 1, "/sys/fs/cgroup/pids/user.slice/u.service"},
      // No version-1 hierarchy of the controller: the unified one.
      {"io", 2, "/sys/fs/cgroup/unified/init"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controller);
    std::optional<platform::CgroupDir> got = platform::find_cgroup_dir(kCgroup, kMountinfo, c.controller);
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->version, c.version);
    EXPECT_EQ(got->path, c.path);
  }
}

// Order matters in the comparison: the group's own directory comes first and the mount point last.
TEST(CgroupDirectories, FromTheGroupUpToTheMountPoint) {
  struct Case {
    const char* what;
    platform::CgroupDir dir;
    std::vector<std::string> expected;
  };
  // The first entry is the path exactly as given, doubled and trailing slashes included; only the
  // parents are trimmed. A mount point with a trailing slash still ends the walk, and one at /
  // ends with "/" rather than an empty string. /sys/fs/cgroupx/a is not below /sys/fs/cgroup, so
  // the walk yields it alone and does not climb.
  const Case cases[] = {
      {"two levels below the mount",
       {2, "/sys/fs/cgroup", "/a/b", "/sys/fs/cgroup/a/b"},
       {"/sys/fs/cgroup/a/b", "/sys/fs/cgroup/a", "/sys/fs/cgroup"}},
      {"the group at the root", {2, "/sys/fs/cgroup", "/", "/sys/fs/cgroup"}, {"/sys/fs/cgroup"}},
      {"slashes doubled and trailing",
       {1, "/sys/fs/cgroup/cpu/", "/a//b/", "/sys/fs/cgroup/cpu//a//b/"},
       {"/sys/fs/cgroup/cpu//a//b/", "/sys/fs/cgroup/cpu//a", "/sys/fs/cgroup/cpu"}},
      {"a hierarchy mounted at /", {2, "/", "/a/b", "/a/b"}, {"/a/b", "/a", "/"}},
      {"a name that only begins like the mount point",
       {2, "/sys/fs/cgroup", "", "/sys/fs/cgroupx/a"}, {"/sys/fs/cgroupx/a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::directories_to_root(c.dir), c.expected);
  }
}

// The result is the smaller of the rounded-up quota and the processors available, and at least 1.
TEST(LogicalCoreCount, ControlGroupsAndAffinity) {
  struct Case {
    const char* fixture;
    int affinity;  // processors in the mask; -1 fails the call
    long online;   // what sysconf answers
    std::uint32_t expected;
  };
  // Rows with a mask of 8 and 4 online expect 8, so the online count stands in only when the mask
  // call fails. With a failed mask, a quota of 2 and 1 online the answer is 1; an online count of
  // 0 or -1 also gives 1.
  const Case cases[] = {
      {"cgroup-v2-quota", 8, 8, 2},  // 150000 / 100000 rounded up
      {"cgroup-v2-quota", 1, 8, 1},  // the mask is smaller
      {"cgroup-v2-quota", -1, 16, 2},
      {"cgroup-v2-quota", -1, 1, 1},
      {"cgroup-v2-no-limit", 8, 4, 8},
      {"cgroup-v2-zero-period", 8, 4, 8},
      {"cgroup-v1-quota", 8, 4, 3},  // 250000 / 100000 rounded up, beside a cgroup2 mount
      {"cgroup-v1-no-limit", 8, 4, 8},
      // 150000 / 100000 on the parent group, none on the process's own.
      {"cgroup-v2-parent-quota", 8, 4, 2},
      {"cgroup-v1-parent-quota", 8, 4, 2},
      {"cgroup-garbage", 8, 4, 8},
      {"empty", 8, 4, 8},
      {"empty", -1, 6, 6},
      {"empty", -1, 1, 1},
      {"empty", -1, 0, 1},
      {"empty", -1, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + ", affinity " + std::to_string(c.affinity) +
                 ", online " + std::to_string(c.online));
    // A new seam for each row, since a remembered quota would otherwise carry over into the next
    // one.
    test::TimedOs os(test::fixture(c.fixture));
    os.set_affinity(c.affinity);
    // Any other name gets -1, the value sysconf gives for failure. The capture by reference holds
    // because os dies before c moves on.
    os.sysconf_fn = [&](int name) { return name == _SC_NPROCESSORS_ONLN ? c.online : -1L; };
    EXPECT_EQ(platform::logical_core_count(os), c.expected);
  }
}

// Here 8 means that the text set no effective limit, either because it was rejected or because the
// quota exceeds the mask.
TEST(LogicalCoreCount, CpuMaxTexts) {
  struct Case {
    const char* cpu_max;
    std::uint32_t expected;  // with 8 processors in the mask
  };
  // Rounding is up, and only when there is a remainder: 200000 / 100000 is 2, but 200001 / 100000
  // is 3. 1600000 / 100000 is 16, cut to the mask's 8. Spaces and tabs around the numbers are
  // accepted, a leading newline is not.
  const Case cases[] = {
      {"150000 100000\n", 2},   {"200000 100000\n", 2},  {"200001 100000\n", 3},
      {"  50000\t100000  \n", 1}, {"1600000 100000\n", 8}, {"max 100000\n", 8},
      {"0 100000\n", 8},        {"150000\n", 8},         {"150000 -1\n", 8},
      {"-1 100000\n", 8},       {"\n150000 100000\n", 8}, {"", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cpu_max);
    test::TimedOs os(test::fixture("cgroup-v2-quota"));
    // Replaces the fixture's text before the first count reads it. Keys into files have no leading
    // slash.
    os.files["sys/fs/cgroup/system.slice/app.service/cpu.max"] = c.cpu_max;
    os.set_affinity(8);
    EXPECT_EQ(platform::logical_core_count(os), c.expected);
  }
}

// A group is bound by its ancestors' quotas as well as its own, so the smallest one wins. A level
// that cannot be read or parsed is skipped without discarding the others.
TEST(LogicalCoreCount, SmallestQuotaOnThePathToTheRoot) {
  constexpr const char* kV2Child = "sys/fs/cgroup/user.slice/app.scope/cpu.max";
  constexpr const char* kV2Parent = "sys/fs/cgroup/user.slice/cpu.max";
  constexpr const char* kV1 = "sys/fs/cgroup/cpu,cpuacct";
  // Version 1 splits the limit over two files, quota and period, so either one can fail
  // separately.
  const std::string v1_child = std::string(kV1) + "/parent/child/cpu.cfs_quota_us";
  const std::string v1_parent = std::string(kV1) + "/parent/cpu.cfs_quota_us";
  const std::string v1_parent_period = std::string(kV1) + "/parent/cpu.cfs_period_us";
  struct Case {
    const char* what;
    const char* fixture;
    std::map<std::string, std::string> files;  // over the fixture's
    // Empty when every read is to succeed.
    std::string unreadable;                    // a file whose read fails
    std::uint32_t expected;                    // with 8 processors in the mask
  };
  // Each level is rounded up before the effect is visible: 250000 / 100000 in the child gives 3,
  // 120000 / 100000 in the parent gives 2, and 2 is expected. When the only quota is on an
  // unreadable parent, the mask's 8 remains. In the last row -1 on the parent means no limit, and
  // the walk goes on to the hierarchy's root, where 400000 yields 4.
  const Case cases[] = {
      {"the child's own quota is smaller", "cgroup-v2-parent-quota",
       {{kV2Child, "50000 100000\n"}}, "", 1},
      {"the parent's quota is smaller", "cgroup-v2-parent-quota",
       {{kV2Child, "250000 100000\n"}, {kV2Parent, "120000 100000\n"}}, "", 2},
      {"garbage in the child: the parent counts", "cgroup-v2-parent-quota",
       {{kV2Child, "\xff\xfe garbage"}}, "", 2},
      {"the child unreadable: the parent counts", "cgroup-v2-parent-quota", {}, kV2Child, 2},
      {"the parent unreadable: the child counts", "cgroup-v2-parent-quota",
       {{kV2Child, "300000 100000\n"}}, kV2Parent, 3},
      {"the parent unreadable, no quota below", "cgroup-v2-parent-quota", {}, kV2Parent, 8},
      {"a period of 0 on the parent sets no limit", "cgroup-v2-parent-quota",
       {{kV2Child, "700000 100000\n"}, {kV2Parent, "100000 0\n"}}, "", 7},
      {"a quota of 0 on the parent sets no limit", "cgroup-v2-parent-quota",
       {{kV2Parent, "0 100000\n"}}, "", 8},
      {"version 1: garbage in the child", "cgroup-v1-parent-quota", {{v1_child, "x\n"}}, "", 2},
      {"version 1: the child's own quota is smaller", "cgroup-v1-parent-quota",
       {{v1_child, "60000\n"}}, "", 1},
      {"version 1: the parent's period unreadable", "cgroup-v1-parent-quota",
       {{v1_child, "300000\n"}}, v1_parent_period, 3},
      {"version 1: a limit on the hierarchy's root", "cgroup-v1-parent-quota",
       {{v1_parent, "-1\n"}, {std::string(kV1) + "/cpu.cfs_quota_us", "400000\n"}}, "", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TimedOs os(test::fixture(c.fixture));
    for (const auto& [path, text] : c.files) os.files[path] = text;
    // The string names both the operation and the one path that is to fail; other files stay
    // readable.
    if (!c.unreadable.empty()) os.fail = "read " + c.unreadable;
    os.set_affinity(8);
    EXPECT_EQ(platform::logical_core_count(os), c.expected);
  }
}

TEST(LogicalCoreCount, QuotaLookedUpOncePerSeamUntilReset) {
  // The live seam is one seam for the life of the process, so this is the
  // once-per-process lookup of the live machine.
  constexpr const char* kCpuMax = "sys/fs/cgroup/system.slice/app.service/cpu.max";
  // One seam serves the whole test, because the memo under test lives in it.
  test::TimedOs os(test::fixture("cgroup-v2-quota"));
  os.set_affinity(8);
  // The lookup is lazy: neither construction nor setting the mask triggers it, only the first
  // count does.
  EXPECT_FALSE(os.memos().cpu_limit.computed());
  EXPECT_EQ(platform::logical_core_count(os), 2u);
  EXPECT_TRUE(os.memos().cpu_limit.computed());
  // A quota raised under the running process is not seen...
  os.files[kCpuMax] = "400000 100000\n";
  EXPECT_EQ(platform::logical_core_count(os), 2u);
  // Two counts, one read: the second came from the memo.
  EXPECT_EQ(os.reads_of(kCpuMax), 1);
  // ...until the memo is reset.
  os.memos().cpu_limit.reset();
  EXPECT_EQ(platform::logical_core_count(os), 4u);
  EXPECT_EQ(os.reads_of(kCpuMax), 2);
  // Without a quota the affinity mask is read on every call.
  os.files[kCpuMax] = "max 100000\n";
  // Without this reset the remembered limit of 4 would still cap the next count, hiding the mask's
  // 8.
  os.memos().cpu_limit.reset();
  EXPECT_EQ(platform::logical_core_count(os), 8u);
  os.set_affinity(3);
  // No reset precedes this call, so the drop from 8 to 3 shows that the memo holds the quota and
  // not the final count.
  EXPECT_EQ(platform::logical_core_count(os), 3u);
}

}  // namespace

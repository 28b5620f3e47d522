#include "platform/mounts.h"

#include <gtest/gtest.h>

namespace {

TEST(MountEscapes, DecodedInOnePass) {
  struct Case {
    const char* written;
    const char* decoded;
  };
  const Case cases[] = {
      {"/mnt/my\\040disk", "/mnt/my disk"},
      {"/a\\011b\\012c", "/a\tb\nc"},
      {"/back\\134slash", "/back\\slash"},
      // A decoded backslash starts no second escape: the kernel wrote a
      // backslash followed by the digits 040.
      {"/mnt/\\134040", "/mnt/\\040"},
      {"/mnt/\\101", "/mnt/\\101"},  // not an escape the kernel writes
      {"/cut\\04", "/cut\\04"},
      {"/end\\", "/end\\"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(platform::decode_mount_escapes(c.written), c.decoded);
  }
}

TEST(Mountinfo, FieldsAroundTheOptionalOnes) {
  auto m = platform::parse_mountinfo_line(
      "36 35 98:0 /root /mnt/point rw,noatime master:1 shared:2 - cgroup cgroup rw,cpu");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->root, "/root");
  EXPECT_EQ(m->mount_point, "/mnt/point");
  EXPECT_EQ(m->type, "cgroup");
  EXPECT_EQ(m->super_options, "rw,cpu");
  EXPECT_FALSE(platform::parse_mountinfo_line("36 35 98:0 /root /mnt rw master:1"));
  EXPECT_FALSE(platform::parse_mountinfo_line("36 35 98:0"));
}

}  // namespace

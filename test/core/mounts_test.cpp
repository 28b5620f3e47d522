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

TEST(Mounts, LineFields) {
  struct Case {
    const char* what;
    const char* line;
    const char* device;
    const char* mount_point;
    const char* type;
  };
  const Case cases[] = {
      {"kernel layout", "/dev/sda1 /mnt/my\\040disk ext4 rw,relatime 0 0", "/dev/sda1",
       "/mnt/my disk", "ext4"},
      {"leading blanks, tabs, runs", " \t/dev/sda1  \t/boot\tvfat", "/dev/sda1", "/boot", "vfat"},
      // The kernel escapes only blank, tab, line feed and backslash: other
      // white space is part of the name.
      {"a no-break space in a mount point", "/dev/sdb1 /media/my\u00a0stick exfat rw 0 0",
       "/dev/sdb1", "/media/my\u00a0stick", "exfat"},
      {"a carriage return in a mount point", "/dev/sdb1 /mnt/a\rb ext4", "/dev/sdb1", "/mnt/a\rb",
       "ext4"},
      {"the device is not decoded", "my\\040dev /mnt ext4", "my\\040dev", "/mnt", "ext4"},
      {"no type", "/dev/sdc /mnt/c", "/dev/sdc", "/mnt/c", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = platform::parse_mounts_line(c.line);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->device, c.device);
    EXPECT_EQ(m->mount_point, c.mount_point);
    EXPECT_EQ(m->type, c.type);
  }
  // A line without a mount point would be a file system mounted nowhere.
  for (const char* line : {"", "   ", "\t", "/dev/sdd"}) {
    EXPECT_FALSE(platform::parse_mounts_line(line)) << '"' << line << '"';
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

/*
 * Checks how mount tables are turned into entries, from the escapes inside a field up to a whole
 * file. The escape tests come first because the line parser relies on that decoding for its
 * fields. Single lines of proc/mounts are then tested for their fields and for what makes a line
 * unusable, and read_mounts is run on a FakeOs file to see which lines it keeps and in what order.
 * The mountinfo test covers the other format, where the number of fields varies.
 */
#include "platform/mounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_os.h"

namespace {

TEST(MountEscapes, DecodedInOnePass) {
  struct Case {
    const char* written;
    const char* decoded;
  };
  // Only the four escapes the kernel writes are decoded: \040, \011, \012 and \134. Others, and
  // those cut short at the end of the text, stay as they are.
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

TEST(MountEscapes, EncodedAsTheKernelWritesThem) {
  EXPECT_EQ(platform::encode_mount_escapes("/mnt/a b\tc\nd\\e"), "/mnt/a\\040b\\011c\\012d\\134e");
  // Every field the kernel writes comes back as written.
  for (const char* written : {"/mnt/my\\040disk", "/mnt/\\134040", "/plain", "caf\xc3\xa9\\011", ""}) {
    // The round trip holds for text as the kernel writes it, not for any text: "\101" decodes to
    // itself, but would be encoded as "\134101".
    EXPECT_EQ(platform::encode_mount_escapes(platform::decode_mount_escapes(written)), written)
        << written;
  }
}

TEST(Mounts, LineFields) {
  struct Case {
    const char* what;
    const char* line;
    const char* device;
    const char* mount_point;
    const char* type;
    const char* options;
    bool read_only;
  };
  // Fields are split at blanks and tabs before they are decoded, so a decoded blank stays inside
  // its field. A missing type or option list is an empty string. read_only needs "ro" as a whole
  // option: "errors=remount-ro" and "noroot" do not count.
  const Case cases[] = {
      {"kernel layout", "/dev/sda1 /mnt/my\\040disk ext4 rw,relatime 0 0", "/dev/sda1",
       "/mnt/my disk", "ext4", "rw,relatime", false},
      {"read-only", "/dev/sr0 /media/cd iso9660 ro,nosuid,nodev 0 0", "/dev/sr0", "/media/cd",
       "iso9660", "ro,nosuid,nodev", true},
      {"ro is a whole option", "/dev/sdb /b ext4 rw,errors=remount-ro,noroot 0 0", "/dev/sdb", "/b",
       "ext4", "rw,errors=remount-ro,noroot", false},
      {"ro last", "/dev/sdb /b ext4 nosuid,ro 0 0", "/dev/sdb", "/b", "ext4", "nosuid,ro", true},
      {"leading blanks, tabs, runs", " \t/dev/sda1  \t/boot\tvfat", "/dev/sda1", "/boot", "vfat",
       "", false},
      // The kernel escapes only blank, tab, line feed and backslash: other
      // white space is part of the name.
      {"a no-break space in a mount point", "/dev/sdb1 /media/my\u00a0stick exfat rw 0 0",
       "/dev/sdb1", "/media/my\u00a0stick", "exfat", "rw", false},
      {"a carriage return in a mount point", "/dev/sdb1 /mnt/a\rb ext4", "/dev/sdb1", "/mnt/a\rb",
       "ext4", "", false},
      {"every field decoded", "my\\040dev /mnt fuse.my\\040fs rw,subtype=a\\040b 0 0", "my dev",
       "/mnt", "fuse.my fs", "rw,subtype=a b", false},
      {"no type", "/dev/sdc /mnt/c", "/dev/sdc", "/mnt/c", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = platform::parse_mounts_line(c.line);
    // Ends the test on a refused line, since the checks below dereference m.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->device, c.device);
    EXPECT_EQ(m->mount_point, c.mount_point);
    EXPECT_EQ(m->type, c.type);
    EXPECT_EQ(m->options, c.options);
    EXPECT_EQ(m->read_only, c.read_only);
  }
  // A line without a mount point would be a file system mounted nowhere.
  for (const char* line : {"", "   ", "\t", "/dev/sdd"}) {
    // Two fields are the least a line needs: "/dev/sdd" names a device but no mount point, so
    // there is no entry.
    EXPECT_FALSE(platform::parse_mounts_line(line)) << '"' << line << '"';
  }
}

TEST(Mounts, EveryLineOfTheTableInOrder) {
  test::FakeOs os;
  // A missing table gives an empty list; read_mounts returns no error beside it.
  EXPECT_TRUE(platform::read_mounts(os).empty());  // no proc/mounts
  os.files["proc/mounts"] =
      "proc /proc proc rw 0 0\n\n/dev/vda / ext4 rw 0 0\n/dev/vdz\n"
      "/dev/vda /etc/hosts ext4 ro 0 0\nproc /proc proc rw 0 0";
  std::vector<std::string> lines;
  for (const platform::MountEntry& m : platform::read_mounts(os)) {
    lines.push_back(m.device + " " + m.mount_point + " " + m.type + " " + m.options);
  }
  // Duplicates and pseudo file systems included: only a line without a
  // mount point is left out.
  EXPECT_EQ(lines, (std::vector<std::string>{"proc /proc proc rw", "/dev/vda / ext4 rw",
                                             "/dev/vda /etc/hosts ext4 ro", "proc /proc proc rw"}));
}

// Between the mount's options and the "-" stands a varying number of optional fields, here
// "master:1 shared:2", so the type has to be found from the "-" and not by counting from the left.
// super_options is the last field, "rw,cpu", not the mount's own "rw,noatime".
TEST(Mountinfo, FieldsAroundTheOptionalOnes) {
  auto m = platform::parse_mountinfo_line(
      "36 35 98:0 /root /mnt/point rw,noatime master:1 shared:2 - cgroup cgroup rw,cpu");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->root, "/root");
  EXPECT_EQ(m->mount_point, "/mnt/point");
  EXPECT_EQ(m->type, "cgroup");
  EXPECT_EQ(m->super_options, "rw,cpu");
  // Without the "-" the type cannot be located, so the line is refused although root and mount
  // point are there.
  EXPECT_FALSE(platform::parse_mountinfo_line("36 35 98:0 /root /mnt rw master:1"));
  EXPECT_FALSE(platform::parse_mountinfo_line("36 35 98:0"));
}

}  // namespace

/*
 * Checks how the mount table, the answers of statvfs and the I/O counters of processes become a
 * list of disks with totals. listed_disks filters the parsed mount entries, fill_space adds byte
 * counts, DiskDetail::from_disk turns those into whole GiB, and DiskInfo::from_parts adds them up.
 * io_between compares two samples of process counters. The tests of DiskInfo::default_ cover the
 * whole path against a fake OS, whose files and statvfs_fn must be set before the call. A disk
 * that statvfs cannot reach stays in the list with zeros.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"
#include "platform/mounts.h"
#include "platform/space.h"
#include "platform/text.h"
#include "system_info_core/disk.h"

namespace {

using system_info_core::disk::Disk;
using platform::ProcessIo;
using system_info_core::disk::DiskDetail;
using system_info_core::disk::DiskInfo;
using system_info_core::disk::io_between;

constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

TEST(DiskDetail, SpaceInWholeGibibytes) {
  struct Case {
    const char* what;
    std::uint64_t total, available;
    std::uint64_t total_gib, used_gib, free_gib;
    float usage;
  };
  // Both byte counts are cut to whole GiB first, and used space and share come from the cut
  // figures. For 1.5 GiB with 0.7 GiB free that is 1 and 0, so usage is 100 percent, where the
  // bytes would give about 53. Used space stops at 0 when more is available than the total, and a
  // total of 0 GiB gives a usage of 0 instead of a division by zero.
  const Case cases[] = {
      {"465 GiB with 100 free", 500'107'862'016, 107'497'639'189, 465, 365, 100, 78.0f},
      {"counts truncated before the share", GiB + GiB / 2, GiB * 7 / 10, 1, 1, 0, 100.0f},
      {"a 900 MiB partition", 900 * MiB, 300 * MiB, 0, 0, 0, 0.0f},
      {"exactly 1 GiB, all free", GiB, GiB, 1, 0, 1, 0.0f},
      {"statvfs failed", 0, 0, 0, 0, 0, 0.0f},
      {"more available than total", 10 * GiB, 12 * GiB, 10, 0, 12, 0.0f},
      {"a half rounds away from zero", 8 * GiB, 7 * GiB, 8, 1, 7, 13.0f},  // 12.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiskDetail d = DiskDetail::from_disk(Disk{"/dev/sda1", "/data", c.total, c.available, std::nullopt});
    EXPECT_EQ(d.totalSpace, c.total_gib);
    EXPECT_EQ(d.usedSpace, c.used_gib);
    EXPECT_EQ(d.freeSpace, c.free_gib);
    EXPECT_EQ(d.usage, c.usage);
  }
}

TEST(DiskDetail, NamesAsText) {
  // The literal is split after \xff because d is a hexadecimal digit and would otherwise be read
  // as part of the escape.
  DiskDetail d = DiskDetail::from_disk(Disk{"/dev/\xff" "disk", "/mnt/caf\xc3\xa9\\\\", 0, 0, std::nullopt});
  EXPECT_EQ(d.name, "/dev/\xef\xbf\xbd" "disk");  // U+FFFD
  EXPECT_EQ(d.mount, "/mnt/caf\xc3\xa9");        // trailing backslashes removed
}

TEST(DiskInfo, Totals) {
  std::vector<Disk> disks = {{"/dev/sda1", "/", 500'107'862'016, 107'497'639'189, std::nullopt},
                             {"/dev/sdb1", "/boot", GiB, 0, std::nullopt},
                             {"/dev/sdc1", "/small", 900 * MiB, 100 * MiB, std::nullopt}};
  // The totals add the whole GiB of each disk, not the bytes: 465 + 1 + 0 = 466, so the 900 MiB
  // disk adds nothing. Used space is 365 + 1 + 0 = 366. The total usage is 366 / 466 * 100 and
  // keeps its fraction, while the usage of a single disk is rounded.
  DiskInfo info = DiskInfo::from_parts(disks, {12.0f, 34.0f});
  EXPECT_EQ(info.totalSpace, 466u);
  EXPECT_EQ(info.totalUsedSpace, 366u);
  EXPECT_EQ(info.totalFreeSpace, 100u);
  EXPECT_EQ(info.totalUsage, 78.54077253218884);
  EXPECT_EQ(info.readSpeed, 12.0f);
  EXPECT_EQ(info.writeSpeed, 34.0f);
  ASSERT_EQ(info.disks.size(), 3u);
  EXPECT_EQ(info.disks[1].mount, "/boot");

  DiskInfo none = DiskInfo::from_parts({}, {});
  EXPECT_EQ(none.totalSpace, 0u);
  EXPECT_EQ(none.totalUsage, 0.0);
  EXPECT_TRUE(none.disks.empty());
}

// Runs mount table text through the parser and the filter and returns each listed disk as its
// device, a blank and its mount point. The file system type is not part of that text, so two
// entries that differ only in type look alike in the result.
std::vector<std::string> mounts_of(std::string_view text) {
  std::vector<std::string> mounts;
  std::vector<platform::MountEntry> entries;
  while (!text.empty()) {
    // take_line must take the line off the front of text, as nothing else brings the loop to its
    // end. Lines that do not parse are dropped here, before the filter sees them.
    if (auto m = platform::parse_mounts_line(platform::take_line(text))) entries.push_back(*m);
  }
  for (const Disk& d : system_info_core::disk::listed_disks(entries)) {
    mounts.push_back(d.device + " " + d.mount_point);
  }
  return mounts;
}

TEST(ListedDisks, FiltersDecodingAndDuplicates) {
  struct Case {
    const char* what;
    const char* mounts;
    std::vector<std::string> listed;
  };
  // Mount points are decoded in one pass: \134040 becomes a backslash followed by 040 and is not
  // decoded again to a blank. Device names keep their escapes. Paths are dropped by plain text
  // prefix, so /sysroot goes with /sys and /running with /run, while /run/media stays. An entry is
  // a duplicate when device, type and mount point agree, with extra slashes ignored; mount options
  // such as ro do not count.
  const Case cases[] = {
      {"an escaped blank", "/dev/sdb1 /mnt/my\\040disk ext4 rw 0 0\n", {"/dev/sdb1 /mnt/my disk"}},
      {"a backslash before the digits 040", "/dev/sdb1 /mnt/\\134040 ext4 rw 0 0\n",
       {"/dev/sdb1 /mnt/\\040"}},
      {"prefixes of the text",
       "/dev/a /sysroot ext4 rw 0 0\n/dev/b /proc-data ext4 rw 0 0\n"
       "/dev/c /run/user/1000 ext4 rw 0 0\n/dev/d /running ext4 rw 0 0\n"
       "/dev/e /run/media/usb vfat rw 0 0\n/dev/f /srv/sys ext4 rw 0 0\n",
       {"/dev/e /run/media/usb", "/dev/f /srv/sys"}},
      {"types",
       "tmpfs /tmp tmpfs rw 0 0\n/dev/loop0 /snap/core squashfs ro 0 0\n"
       "/dev/sr0 /media/cd iso9660 ro 0 0\nserver:/x /net nfs4 rw 0 0\n"
       "/dev/sda1 /boot/efi vfat rw 0 0\n/dev/sda2 / ext4 rw 0 0\nnone /mnt/r ramfs rw 0 0\n",
       {"/dev/sda1 /boot/efi", "/dev/sda2 /", "none /mnt/r"}},
      {"the same file system twice, as a path",
       "/dev/sda2 /data ext4 rw 0 0\n/dev/sda2 /data/ ext4 rw 0 0\n/dev/sda2 //data ext4 ro 0 0\n",
       {"/dev/sda2 /data"}},
      {"one device on two mount points, or with two types",
       "/dev/sda2 /data ext4 rw 0 0\n/dev/sda2 /srv ext4 rw 0 0\n/dev/sda2 /data ext3 rw 0 0\n",
       {"/dev/sda2 /data", "/dev/sda2 /srv", "/dev/sda2 /data"}},
      {"the device named as the table writes it", "my\\040dev /mnt/a ext4 rw 0 0\n"
       "my\\040dev /mnt/a/ ext4 rw 0 0\nmy\\134dev /mnt/b ext4 rw 0 0\n",
       {"my\\040dev /mnt/a", "my\\134dev /mnt/b"}},
      {"rpc devices", "sunrpc /var/lib/nfs/rpc_pipefs ext4 rw 0 0\n", {}},
      {"blank lines and a device alone", "\n   \n/dev/sdz\n/dev/sda2 / ext4 rw 0 0\n\n",
       {"/dev/sda2 /"}},
      {"no type", "/dev/sdc /mnt/c\n", {"/dev/sdc /mnt/c"}},
      {"bytes that are not UTF-8 keep their line", "/dev/sdb1 /mnt/\xe9t\xe9 ext4 rw 0 0\n",
       {"/dev/sdb1 /mnt/\xe9t\xe9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing whole vectors also checks the order: disks keep the order of the mount table, and
    // of duplicates the first is kept.
    EXPECT_EQ(mounts_of(c.mounts), c.listed);
  }
}

TEST(FillSpace, StatvfsOfEachMountPoint) {
  test::FakeOs os;
  std::map<std::string, struct statvfs> answers;
  auto fs = [](unsigned long bsize, unsigned long frsize, fsblkcnt_t blocks, fsblkcnt_t avail) {
    struct statvfs s {};
    s.f_bsize = bsize;
    s.f_frsize = frsize;
    s.f_blocks = blocks;
    s.f_bavail = avail;
    s.f_bfree = blocks;  // more than available: the reserve is not free to use
    return s;
  };
  answers["/"] = fs(4096, 4096, 1000, 250);
  // 1000 blocks of 512 bytes are 512,000 bytes; counting them in f_bsize would give 256 times as
  // much.
  answers["/fuse"] = fs(131072, 512, 1000, 500);  // blocks count in f_frsize
  answers["/old"] = fs(1024, 0, 1000, 500);       // no f_frsize: f_bsize
  // With no blocks in total, the 10 available blocks are not reported either: both figures are
  // expected to be 0.
  answers["/empty"] = fs(4096, 4096, 0, 10);
  // These products do not fit in 64 bits, so both figures must stop at UINT64_MAX instead of
  // wrapping to a small size.
  answers["/huge"] = fs(UINT32_MAX, UINT32_MAX, UINT64_MAX / 2, UINT64_MAX / 2);
  os.statvfs_fn = [&](const char* path, struct statvfs* buf) {
    auto it = answers.find(path);
    if (it == answers.end()) {
      errno = EACCES;
      return -1;
    }
    *buf = it->second;
    return 0;
  };
  std::vector<Disk> disks;
  for (const char* mount : {"/", "/fuse", "/old", "/empty", "/huge", "/unreachable"}) {
    // The 77s are leftovers that fill_space must overwrite. For /unreachable, where the call
    // fails, they must become 0 and not remain as a plausible size.
    disks.push_back(Disk{"dev", mount, 77, 77, std::nullopt});
  }
  system_info_core::disk::fill_space(os, disks);
  struct Space {
    std::uint64_t total, available;
  };
  // In the order of the mount points pushed above, since the loop pairs the two by index.
  const Space expected[] = {{4'096'000, 1'024'000}, {512'000, 256'000}, {1'024'000, 512'000},
                            {0, 0},                 {UINT64_MAX, UINT64_MAX}, {0, 0}};
  for (std::size_t i = 0; i < disks.size(); ++i) {
    SCOPED_TRACE(disks[i].mount_point);
    EXPECT_EQ(disks[i].total, expected[i].total);
    EXPECT_EQ(disks[i].available, expected[i].available);
  }
}

TEST(ListedDisks, SpaceOfTheMountTable) {
  test::FakeOs os;
  EXPECT_TRUE(DiskInfo::default_(os).disks.empty());  // no proc/mounts
  // No statvfs_fn is set up to here; with no mount listed, there is no path to ask about.
  EXPECT_TRUE(os.unset_calls.empty());

  os.files["proc/mounts"] =
      "proc /proc proc rw 0 0\n/dev/vda / ext4 rw 0 0\n/dev/vdb /mnt/my\\040disk xfs rw 0 0\n";
  std::vector<std::string> asked;
  os.statvfs_fn = [&](const char* path, struct statvfs* buf) {
    asked.emplace_back(path);
    *buf = {};
    buf->f_frsize = 1024;
    buf->f_blocks = 2 * 1024 * 1024;
    buf->f_bavail = 1024 * 1024;
    return 0;
  };
  std::vector<Disk> disks = system_info_core::disk::listed_disks(platform::read_mounts(os));
  system_info_core::disk::fill_space(os, disks);
  // statvfs must get the decoded path with a real blank, as the kernel knows no \040. /proc is
  // filtered out before any space is asked for.
  EXPECT_EQ(asked, (std::vector<std::string>{"/", "/mnt/my disk"}));
  ASSERT_EQ(disks.size(), 2u);
  EXPECT_EQ(disks[1].device, "/dev/vdb");
  EXPECT_EQ(disks[1].total, 2 * GiB);
  EXPECT_EQ(disks[1].available, GiB);
}

TEST(ReadSpace, EveryFigureOfStatvfs) {
  test::FakeOs os;
  os.statvfs_fn = [](const char* path, struct statvfs* buf) {
    if (std::string_view(path) != "/data") {
      errno = ENOENT;
      return -1;
    }
    *buf = {};
    // f_bsize differs from f_frsize so that a mix-up shows: 1000 blocks of 4096 bytes make
    // 4,096,000. The free and available counts differ for the same reason, 300 and 200 blocks
    // giving 1,228,800 and 819,200.
    buf->f_bsize = 65536;
    buf->f_frsize = 4096;
    buf->f_blocks = 1000;
    buf->f_bfree = 300;
    buf->f_bavail = 200;
    buf->f_files = 5000;
    buf->f_ffree = 4000;
    buf->f_fsid = 0x1234abcd;
    return 0;
  };
  std::optional<platform::FileSystemSpace> space = platform::read_space(os, "/data");
  ASSERT_TRUE(space);
  EXPECT_EQ(space->total, 4'096'000u);
  EXPECT_EQ(space->free, 1'228'800u);
  EXPECT_EQ(space->available, 819'200u);
  EXPECT_EQ(space->files, 5000u);
  EXPECT_EQ(space->files_free, 4000u);
  EXPECT_EQ(space->fs_id, 0x1234abcdu);
  EXPECT_FALSE(platform::read_space(os, "/gone"));
}

// Makes one process's sample; nullopt stands for a counter that could not be read, which
// io_between treats differently from 0.
ProcessIo io(std::uint32_t pid, std::optional<std::uint64_t> read,
             std::optional<std::uint64_t> write) {
  return ProcessIo{pid, {read, write}};
}

TEST(IoBetween, GrowthOfEveryProcess) {
  struct Case {
    const char* what;
    std::vector<ProcessIo> first, second;
    float read, written;
  };
  const std::nullopt_t none = std::nullopt;
  // Processes are matched by pid and the growth is given in whole KiB. In the first case 3 MiB +
  // 512 bytes are 3,146,240 bytes, or 3072.5 KiB, which rounds to 3073. Reading and writing are
  // judged apart: in the case of a counter that went down, process 6 adds 0 read but 4 written. A
  // missing first value counts as 0, while a missing second value adds nothing.
  const Case cases[] = {
      {"3 MiB and 512 bytes read, rounded away from zero",
       {io(1, 1000, 0), io(2, 0, 0)},
       {io(1, 1000 + 3 * MiB, 4096), io(2, 512, 0)},
       3073.0f, 4.0f},
      {"a process that started between the samples counts whole",
       {io(1, 10, 10)},
       {io(1, 10, 10), io(5, 2048, 1024)},
       2.0f, 1.0f},
      {"a process that ended adds nothing", {io(1, 10, 10), io(3, 0, 0)}, {io(3, 0, 0)}, 0.0f, 0.0f},
      {"unreadable at both samples", {io(4, none, none)}, {io(4, none, none)}, 0.0f, 0.0f},
      {"unreadable at the second sample adds nothing, not its whole count",
       {io(4, 5 * MiB, 5 * MiB)},
       {io(4, none, none)},
       0.0f, 0.0f},
      {"unreadable at the first sample grows from 0", {io(4, none, none)}, {io(4, 1024, 0)}, 1.0f,
       0.0f},
      {"a counter that went down adds 0", {io(6, 4096, 4096)}, {io(6, 1024, 8192)}, 0.0f, 4.0f},
      {"nothing moved", {io(1, 7, 7)}, {io(1, 7, 7)}, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sums = io_between(c.first, c.second);
    EXPECT_EQ(sums.read, c.read);
    EXPECT_EQ(sums.written, c.written);
  }
}

TEST(DiskInfo, ProcessCountersOnlyBetweenTwoSamples) {
  // Process 50 read 3,146,240 bytes between the samples; its thread 51's
  // own io file shows a gigabyte that the process's file already counts.
  test::FakeOs os(test::fixture("thread-moved-bytes"));
  // Each read of the file takes the next text. The growth is 3,147,240 - 1,000 = 3,146,240 bytes
  // read, shown as 3073 KiB, and 1,050,576 - 2,000 = 1,048,576 bytes written, exactly 1024 KiB.
  os.sequences["proc/50/io"] = {"read_bytes: 1000\nwrite_bytes: 2000\n",
                                "read_bytes: 3147240\nwrite_bytes: 1050576\n"};
  os.files["proc/mounts"] = "/dev/vda / ext4 rw 0 0\n";
  os.statvfs_fn = [](const char*, struct statvfs*) {
    errno = EIO;
    return -1;
  };
  DiskInfo info = DiskInfo::default_(os);
  EXPECT_EQ(os.reads_of("proc/50/io"), 2);
  EXPECT_EQ(os.reads_of("proc/50/task/51/io"), 0);
  EXPECT_EQ(info.readSpeed, 3073.0f);
  EXPECT_EQ(info.writeSpeed, 1024.0f);
  // A file system that statvfs cannot reach is still listed.
  ASSERT_EQ(info.disks.size(), 1u);
  EXPECT_EQ(info.disks[0].mount, "/");
  EXPECT_EQ(info.disks[0].totalSpace, 0u);
  EXPECT_EQ(info.totalUsage, 0.0);
}

TEST(DiskInfo, BindMountsListedButCountedOnce) {
  // A container's root disk with the usual file bind mounts and a directory
  // bind mount of it, another disk, and a bind mount that statvfs cannot
  // reach.
  test::FakeOs os;
  os.files["proc/mounts"] =
      "/dev/vda / ext4 rw 0 0\n"
      "/dev/vda /etc/hosts ext4 rw 0 0\n"
      "/dev/vda /etc/resolv.conf ext4 ro 0 0\n"
      "/dev/vda /srv/data ext4 rw 0 0\n"
      "/dev/vdb /mnt/b ext4 rw 0 0\n"
      "/dev/vda /mnt/gone ext4 rw 0 0\n"
      "/dev/vdb /mnt/b2 ext4 rw 0 0\n";
  struct Answer {
    std::uint64_t gib_total, gib_available, fs_id;
  };
  const std::map<std::string, Answer> answers = {
      {"/", {251, 100, 7}},          {"/etc/hosts", {251, 100, 7}}, {"/etc/resolv.conf", {251, 100, 7}},
      {"/srv/data", {251, 100, 7}},  // the directory bind mount
      // Another disk that happens to give the same identity: its device
      // differs, so it counts.
      {"/mnt/b", {50, 20, 7}},
      // The same device, another file system on it now (a new one made
      // over the old at another mount point).
      {"/mnt/b2", {60, 30, 9}},
  };
  os.statvfs_fn = [&](const char* path, struct statvfs* buf) {
    auto it = answers.find(path);
    if (it == answers.end()) {
      errno = EACCES;
      return -1;
    }
    *buf = {};
    buf->f_frsize = 1024;
    // 2^20 blocks of 1024 bytes make 1 GiB, so the shift turns the GiB of the table into a block
    // count.
    buf->f_blocks = it->second.gib_total << 20;
    buf->f_bavail = it->second.gib_available << 20;
    buf->f_fsid = it->second.fs_id;
    return 0;
  };
  DiskInfo info = DiskInfo::default_(os);
  std::vector<std::string> listed;
  for (const DiskDetail& d : info.disks) listed.push_back(d.mount + " " + std::to_string(d.totalSpace));
  EXPECT_EQ(listed, (std::vector<std::string>{"/ 251", "/etc/hosts 251", "/etc/resolv.conf 251",
                                              "/srv/data 251", "/mnt/b 50", "/mnt/gone 0",
                                              "/mnt/b2 60"}));
  // A disk counts once for each pair of device and f_fsid. /dev/vda therefore adds 251 a single
  // time, and /dev/vdb adds both 50 and 60 because its two identities differ. Going by the device
  // alone would lose the 60, going by f_fsid alone the 50.
  EXPECT_EQ(info.totalSpace, 251u + 50 + 60);
  EXPECT_EQ(info.totalFreeSpace, 100u + 20 + 30);
  EXPECT_EQ(info.totalUsedSpace, 151u + 30 + 30);
  EXPECT_EQ(info.totalUsage, 211.0 / 361.0 * 100.0);

  // The root disk and its bind mounts alone: the totals are that disk's.
  os.files["proc/mounts"] =
      "/dev/vda / ext4 rw 0 0\n/dev/vda /etc/hosts ext4 rw 0 0\n/dev/vda /etc/hostname ext4 rw 0 0\n"
      "/dev/vda /etc/resolv.conf ext4 rw 0 0\n";
  os.statvfs_fn = [](const char*, struct statvfs* buf) {
    *buf = {};
    buf->f_frsize = 4096;
    // 2^18 blocks of 4096 bytes make 1 GiB. The shift is done on a 64-bit value.
    buf->f_blocks = std::uint64_t{251} << 18;
    buf->f_bavail = std::uint64_t{47} << 18;
    buf->f_fsid = 0x5eed;
    return 0;
  };
  DiskInfo root = DiskInfo::default_(os);
  // The four mounts stay visible as entries of their own; only the totals leave out the repeats,
  // which would otherwise make 1004 GiB.
  EXPECT_EQ(root.disks.size(), 4u);
  EXPECT_EQ(root.totalSpace, 251u);
  EXPECT_EQ(root.totalFreeSpace, 47u);
  EXPECT_EQ(root.totalUsedSpace, 204u);
}

// With neither a mount table nor process files, default_ still returns a complete result of zeros,
// so callers need no separate error path for this.
TEST(DiskInfo, NothingToReadGivesZeros) {
  test::FakeOs os;
  DiskInfo info = DiskInfo::default_(os);
  EXPECT_EQ(info.readSpeed, 0.0f);
  EXPECT_EQ(info.writeSpeed, 0.0f);
  EXPECT_TRUE(info.disks.empty());
  EXPECT_EQ(info.totalSpace, 0u);
  EXPECT_TRUE(os.unset_calls.empty());
}

}  // namespace

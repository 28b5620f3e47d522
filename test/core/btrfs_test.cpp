// sys/fs/btrfs/<uuid>/: the file systems of a tree and the btrfs group's
// figures from them, the profiles' ratios, absent and garbled attributes.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "counters.h"
#include "fake_os.h"
#include "platform/btrfs.h"
#include "process_os.h"

namespace {

namespace sc = system_info_counters;
constexpr const char* kUuid = "7f3c5d2e-1a4b-4c6d-9e8f-0a1b2c3d4e5f";
// Has no leading slash because it is a key into the fake's files, which are relative to its root;
// the paths in reported failures do start with one.
const std::string kDir = std::string("sys/fs/btrfs/") + kUuid + "/";

TEST(Btrfs, ParseNumberTable) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  // Only a whole unsigned decimal number is accepted, with blanks around it ignored. The largest
  // 64-bit value, 18446744073709551615, passes, and one more is refused rather than wrapped to 0;
  // signs, hexadecimal and a second number are refused too.
  const Case cases[] = {
      {"16777216\n", 16777216}, {"0", 0}, {" 7 \n", 7}, {"18446744073709551615\n", UINT64_MAX},
      {"", std::nullopt}, {"\n", std::nullopt}, {"-1\n", std::nullopt}, {"1 2\n", std::nullopt},
      {"0x10\n", std::nullopt}, {"18446744073709551616\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::parse_btrfs_number(c.text), c.value) << c.text;
}

TEST(Btrfs, ReadsEachFileSystemButNotTheFeatures) {
  test::FakeOs os(test::fixture("server-filesystems"));
  std::vector<platform::BtrfsFilesystem> out;
  ASSERT_TRUE(platform::read_btrfs(os, out).ok());
  // The kernel keeps a features directory beside those named by uuid, and counting it as a file
  // system would make this 2.
  ASSERT_EQ(out.size(), 1u);
  const platform::BtrfsFilesystem& f = out[0];
  EXPECT_EQ(f.uuid, kUuid);
  EXPECT_EQ(f.label, "backups");
  EXPECT_EQ(f.global_reserve_bytes, 16777216u);
  ASSERT_EQ(f.block_groups.size(), 3u);
  // Index 1 is metadata because the block groups come in the order data, metadata, system; the
  // later tests rely on the same positions.
  EXPECT_EQ(f.block_groups[1].type, "metadata");
  EXPECT_EQ(f.block_groups[1].reserved_bytes, 16384u);
  ASSERT_EQ(f.block_groups[1].profiles.size(), 1u);
  EXPECT_EQ(f.block_groups[1].profiles[0].name, "raid1");
  EXPECT_EQ(f.block_groups[1].profiles[0].total_bytes, 268435456u);
  EXPECT_EQ(f.block_groups[1].profiles[0].used_bytes, 933888u);
  ASSERT_EQ(f.devices.size(), 2u);
  EXPECT_EQ(f.devices[0].name, "sdb");
  // The size attribute counts 512-byte sectors, so 20971520 of them make 10737418240 bytes. The
  // ull suffix keeps the product in 64 bits, as it would overflow an int.
  EXPECT_EQ(f.devices[0].size_bytes, 20971520ull * 512);

  // `out` still holds the file system read above, so this also shows that a read clears the
  // earlier result when the directory does not exist.
  test::FakeOs none;
  EXPECT_TRUE(platform::read_btrfs(none, out).ok());
  EXPECT_TRUE(out.empty());
}

// Limits the reading to btrfs, so that an expected list of failures is complete.
sc::Groups btrfs_only() {
  sc::Groups g;
  g.add(sc::Group::btrfs);
  return g;
}

// Turns the failures into plain strings, which compare as a whole and are readable when a test
// fails.
std::vector<std::string> failures_of(const sc::Counters& c) {
  std::vector<std::string> out;
  for (const sc::Failure& f : c.failures) out.push_back(f.group + " " + f.code + " " + f.path);
  return out;
}

TEST(BtrfsGroup, EveryFigureOfTheFixture) {
  test::ProcessOs os(test::fixture("server-filesystems"));
  sc::Counters c = sc::read_counters(os, btrfs_only(), {});
  EXPECT_EQ(failures_of(c), std::vector<std::string>{});
  ASSERT_EQ(c.btrfs->size(), 1u);
  const sc::BtrfsCounters& b = c.btrfs->front();
  EXPECT_EQ(b.label, "backups");
  EXPECT_EQ(b.globalReserveBytes, 16777216);
  // One profile of one block group. The nested lists are flattened into rows so the expectations
  // can be written as a table, with the group's type and reserved bytes repeated for each profile.
  struct Row {
    std::string type;
    std::optional<double> reserved;
    std::string profile;
    double size, used;
    std::optional<double> ratio;
  };
  std::vector<Row> rows;
  for (const auto& g : b.blockGroups) {
    for (const auto& p : g.profiles) rows.push_back({g.type, g.reservedBytes, p.profile, p.sizeBytes, p.usedBytes, p.ratio});
  }
  // The rows are matched by position, so the order of groups and profiles is part of what is
  // tested. The ratio is raw bytes per usable byte: 1 for single, and 2 for raid1, which stores
  // everything twice.
  const std::vector<Row> expected = {
      {"data", 0, "single", 2147483648, 808189952, 1},
      {"metadata", 16384, "raid1", 268435456, 933888, 2},
      {"system", 0, "raid1", 8388608, 16384, 2},
  };
  // Must hold before the loop, which indexes both lists by the same i.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].type, expected[i].type) << i;
    EXPECT_EQ(rows[i].reserved, expected[i].reserved) << i;
    EXPECT_EQ(rows[i].profile, expected[i].profile) << i;
    EXPECT_EQ(rows[i].size, expected[i].size) << i;
    EXPECT_EQ(rows[i].used, expected[i].used) << i;
    EXPECT_EQ(rows[i].ratio, expected[i].ratio) << i;
  }
  ASSERT_EQ(b.devices.size(), 2u);
  EXPECT_EQ(b.devices[1].device, "sdc");
  // Same conversion from sectors, here to a double: 41943040 * 512 is 21474836480 bytes.
  EXPECT_EQ(b.devices[1].sizeBytes, 41943040.0 * 512);
}

TEST(BtrfsGroup, RatioOfEachProfile) {
  struct Case {
    const char* profile;
    int devices;
    std::optional<double> ratio;
  };
  // Mirrored profiles have a fixed ratio whatever the device count, while parity profiles depend
  // on it: raid5 on n devices costs n / (n - 1), so 4 give 4/3, and raid6 costs n / (n - 2), so 4
  // give 2. One device for raid5 or two for raid6 would divide by zero and must give no ratio, as
  // must an unknown profile.
  const Case cases[] = {
      {"single", 1, 1}, {"raid0", 2, 1},       {"dup", 1, 2},          {"raid1", 2, 2},
      {"raid10", 4, 2}, {"raid1c3", 3, 3},     {"raid1c4", 4, 4},      {"raid5", 4, 4.0 / 3},
      {"raid6", 4, 2},  {"raid5", 1, std::nullopt}, {"raid6", 2, std::nullopt}, {"mirror9", 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " on " + std::to_string(c.devices));
    // A tree of one file system with a data profile and `devices` disks.
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "btrfs-ratio";
    // Clears what an earlier run may have left, since a failed ASSERT returns before the removal
    // at the end of the loop. Stale device directories would change the device count and with it
    // the parity ratios.
    std::filesystem::remove_all(root);
    const std::filesystem::path dir = root / "sys/fs/btrfs" / kUuid;
    // The stream is a temporary, closed at the end of its statement, so the contents are on file
    // before the reader opens them.
    auto write = [](const std::filesystem::path& file, const char* text) {
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << text;
    };
    // A file system without a label has an empty line here, expected below as an empty string.
    write(dir / "label", "\n");
    write(dir / "allocation/global_rsv_size", "1\n");
    write(dir / "allocation/data/bytes_reserved", "0\n");
    write(dir / "allocation/data" / c.profile / "total_bytes", "10\n");
    write(dir / "allocation/data" / c.profile / "used_bytes", "5\n");
    // Makes sda, sdb and so on, one directory per device. The ratio depends on how many there are,
    // so each can have the same size.
    for (int i = 0; i < c.devices; ++i) write(dir / "devices" / ("sd" + std::string(1, char('a' + i))) / "size", "8\n");
    test::ProcessOs os(root.string() + "/");
    sc::Counters got = sc::read_counters(os, btrfs_only(), {});
    // A profile without a ratio is not a failure: its sizes are still reported and only the ratio
    // is missing.
    EXPECT_EQ(failures_of(got), std::vector<std::string>{});
    ASSERT_EQ(got.btrfs->size(), 1u);
    EXPECT_EQ(got.btrfs->front().label, "");
    ASSERT_EQ(got.btrfs->front().blockGroups.size(), 1u);
    ASSERT_EQ(got.btrfs->front().blockGroups[0].profiles.size(), 1u);
    EXPECT_EQ(got.btrfs->front().blockGroups[0].profiles[0].ratio, c.ratio);
    EXPECT_EQ(got.btrfs->front().devices.size(), static_cast<std::size_t>(c.devices));
    std::filesystem::remove_all(root);
  }
}

TEST(BtrfsGroup, AGarbledAttributeIsNamedAndTakesOnlyItsFigure) {
  struct Case {
    std::string file;
    const char* failure;
  };
  // One case for each level: the file system, a block group, a profile and a device. In each, the
  // single failure names the group's directory rather than the attribute.
  const Case cases[] = {
      {"allocation/global_rsv_size", "btrfs EPARSE /sys/fs/btrfs"},
      {"allocation/metadata/bytes_reserved", "btrfs EPARSE /sys/fs/btrfs"},
      {"allocation/data/single/used_bytes", "btrfs EPARSE /sys/fs/btrfs"},
      {"devices/sdb/size", "btrfs EPARSE /sys/fs/btrfs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::ProcessOs os(test::fixture("server-filesystems"));
    os.files[kDir + c.file] = "x\n";
    sc::Counters got = sc::read_counters(os, btrfs_only(), {});
    EXPECT_EQ(failures_of(got), std::vector<std::string>{c.failure});
    ASSERT_EQ(got.btrfs->size(), 1u);
    const sc::BtrfsCounters& b = got.btrfs->front();
    // Reserve figures are optional, so a garbled one leaves its field empty and its owner in
    // place.
    EXPECT_EQ(b.globalReserveBytes.has_value(), c.file != "allocation/global_rsv_size");
    EXPECT_EQ(b.blockGroups[1].reservedBytes.has_value(), c.file != "allocation/metadata/bytes_reserved");
    // A profile is dropped whole when one of its sizes cannot be read, leaving the data group with
    // no profiles; the device below is treated the same way and only sdc remains.
    EXPECT_EQ(b.blockGroups[0].profiles.size(), c.file == "allocation/data/single/used_bytes" ? 0u : 1u);
    EXPECT_EQ(b.devices.size(), c.file == "devices/sdb/size" ? 1u : 2u);
    EXPECT_EQ(b.blockGroups[2].profiles.size(), 1u);  // the others stay
  }
  // A machine without btrfs gives an empty list and no failure, as opposed to the EPARSE reported
  // for an attribute that exists but cannot be read.
  test::ProcessOs none(test::fixture("empty"));
  sc::Counters got = sc::read_counters(none, btrfs_only(), {});
  EXPECT_EQ(failures_of(got), std::vector<std::string>{});
  EXPECT_TRUE(got.btrfs->empty());
}

}  // namespace

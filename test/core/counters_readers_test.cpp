// The readers the counters add: /proc/diskstats, /proc/loadavg,
// /proc/net/dev, the sys/class/net attributes, /proc/<pid>/limits and the
// control-group files of both versions.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_os.h"
#include "platform/cgroup_files.h"
#include "platform/diskstats.h"
#include "platform/loadavg.h"
#include "platform/net_class.h"
#include "platform/net_dev.h"
#include "platform/pid_limits.h"
#include "platform/pid_stat.h"

namespace {

using platform::Limit;
using std::nullopt;
using u64 = std::optional<std::uint64_t>;

// Hands fixture trees and literal texts to the platform readers and compares the structures that
// come back. The read_ functions take a FakeOs, and the list readers fill a vector the caller
// owns; the parse_ functions take text alone, so tables of odd lines need no tree. Throughout, a
// figure the source lacks or garbles is nullopt, never 0, and a line without its required figures
// is dropped rather than reported in part. The tests share no state: each builds its own fake and
// its own text.
TEST(Diskstats, EveryKernelLayoutGivesWhatItHas) {
  test::FakeOs os(test::fixture("diskstats-old-kernels"));
  std::vector<platform::DiskStats> disks;
  platform::read_diskstats(os, disks);
  // sdd (ten counters) and sde (a letter among them) are left out.
  ASSERT_EQ(disks.size(), 3u);

  const platform::DiskStats& sda = disks[0];  // 4.18 to 5.4: discards, no flushes
  EXPECT_EQ(sda.device, "sda");
  EXPECT_EQ(sda.major, 8u);
  EXPECT_EQ(sda.minor, 0u);
  // Listed in the order of the file's columns. The fixture counts upwards, so element 0 must be 11
  // and element 10 (weighted_io_ms) 21; two swapped columns would show as two wrong numbers, with
  // the index printed beside each.
  const std::uint64_t base[] = {sda.reads_completed, sda.reads_merged, sda.sectors_read,
                                sda.read_ms, sda.writes_completed, sda.writes_merged,
                                sda.sectors_written, sda.write_ms, sda.in_progress, sda.io_ms,
                                sda.weighted_io_ms};
  for (std::size_t i = 0; i < std::size(base); ++i) EXPECT_EQ(base[i], 11 + i) << i;
  // The discards carry on the same count, 22 to 25, right after the eleven base counters.
  EXPECT_EQ(sda.discards_completed, u64(22));
  EXPECT_EQ(sda.discards_merged, u64(23));
  EXPECT_EQ(sda.sectors_discarded, u64(24));
  EXPECT_EQ(sda.discard_ms, u64(25));
  // A layout without flush columns has to give nullopt: a 0 would claim that the kernel counts
  // flushes and saw none.
  EXPECT_EQ(sda.flushes_completed, nullopt);
  EXPECT_EQ(sda.flush_ms, nullopt);

  const platform::DiskStats& sdb = disks[1];  // before 4.18
  EXPECT_EQ(sdb.minor, 16u);
  // The eleventh counter is the last one on this line, so it shows that the base figures are read
  // in full before the optional ones are found missing.
  EXPECT_EQ(sdb.weighted_io_ms, 41u);
  EXPECT_EQ(sdb.discards_completed, nullopt);
  EXPECT_EQ(sdb.flush_ms, nullopt);

  const platform::DiskStats& sdc = disks[2];  // cut short after two newer counters
  // Each newer counter is optional on its own. A line that stops in the middle of the discards
  // keeps the two it has and still counts as a disk.
  EXPECT_EQ(sdc.discards_completed, u64(62));
  EXPECT_EQ(sdc.discards_merged, u64(63));
  EXPECT_EQ(sdc.sectors_discarded, nullopt);
}

TEST(Diskstats, LineRules) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> devices;
  };
  // Eleven counters are the fewest a line may have. The leading blank lets the text be appended
  // straight to a device name.
  const std::string eleven = " 1 2 3 4 5 6 7 8 9 10 11";
  // An empty device list means the line was skipped. 4294967296 is 2^32, one more than 32 bits can
  // hold, so that major number must reject its line rather than wrap to 0.
  const Case cases[] = {
      {"newest layout, extra words ignored", "8 0 sda" + eleven + " 12 13 14 15 16 17 18 19\n", {"sda"}},
      {"no final line feed", "8 0 sda" + eleven, {"sda"}},
      {"blank and empty lines", "\n   \n8 0 sda" + eleven + "\n", {"sda"}},
      {"a minus in a counter", "8 0 sda 1 -2 3 4 5 6 7 8 9 10 11\n", {}},
      {"a major beyond 32 bits", "4294967296 0 sda" + eleven + "\n", {}},
      {"no name", "8 0\n", {}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> got;
    // Device names are enough here, since these cases ask whether a line is taken at all, not what
    // its figures are.
    for (const auto& d : platform::parse_diskstats(c.text)) got.push_back(d.device);
    EXPECT_EQ(got, c.devices);
  }
  // A newer counter that is not a number ends the line's newer counters.
  auto d = platform::parse_diskstats("8 0 sda" + eleven + " 12 x 14\n");
  ASSERT_EQ(d.size(), 1u);
  // Of "12 x 14" the 12 is kept and reading stops at x. The 14 must not slide into the place of
  // discards_merged, nor be taken for sectors_discarded after the gap.
  EXPECT_EQ(d[0].discards_completed, u64(12));
  EXPECT_EQ(d[0].discards_merged, nullopt);
  EXPECT_EQ(d[0].sectors_discarded, nullopt);
}

TEST(Loadavg, Rules) {
  struct Case {
    const char* what;
    const char* text;
    std::optional<platform::LoadAverage> expected;
  };
  // Several refused rows (nan, inf, 1e3, a leading plus or minus, "1.") are texts that strtod
  // would accept, so the parser has to check the digits itself. One bad figure discards all three;
  // words after the third figure are ignored.
  const Case cases[] = {
      {"kernel layout", "0.52 1.75 3.08 2/1234 56789\n", platform::LoadAverage{0.52, 1.75, 3.08}},
      {"three figures alone", "1.00 2.00 3.00", platform::LoadAverage{1, 2, 3}},
      {"two figures", "0.52 1.75\n", nullopt},
      {"garbage", "0.52 x 3.08 2/1234 5\n", nullopt},
      {"empty", "", nullopt},
      {"whole numbers", "1 2 3\n", platform::LoadAverage{1, 2, 3}},
      {"negative", "-1.00 0.50 0.25\n", nullopt},
      {"not a number", "nan 0.50 0.25\n", nullopt},
      {"infinite", "0.50 inf 0.25\n", nullopt},
      {"an exponent", "0.50 0.25 1e3\n", nullopt},
      {"a sign", "+0.50 0.25 0.10\n", nullopt},
      {"a dot without digits", "1. 0.25 0.10\n", nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = platform::parse_loadavg(c.text);
    // Stops the test when one side is empty, so that c.expected is dereferenced below only when it
    // holds a value.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      // Compared exactly: the parsed text must round to the same double as the literal in the
      // table.
      EXPECT_EQ(got->load1, c.expected->load1);
      EXPECT_EQ(got->load5, c.expected->load5);
      EXPECT_EQ(got->load15, c.expected->load15);
    }
  }
}

TEST(NetDev, EveryColumnInItsPlace) {
  test::FakeOs os(test::fixture("counters-host"));
  std::vector<platform::NetDevCounters> lines;
  platform::read_net_dev(os, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].device, "lo");
  const platform::NetDevCounters& e = lines[1];
  EXPECT_EQ(e.device, "eth0");
  // Eight receive columns, then eight transmit columns, in file order. The fixture counts from
  // 201, so receive_multicast (index 7) is 208 and transmit_bytes (index 8) is 209.
  const std::uint64_t columns[] = {
      e.receive_bytes,  e.receive_packets,  e.receive_errors,    e.receive_dropped,
      e.receive_fifo,   e.receive_frame,    e.receive_compressed, e.receive_multicast,
      e.transmit_bytes, e.transmit_packets, e.transmit_errors,   e.transmit_dropped,
      e.transmit_fifo,  e.transmit_collisions, e.transmit_carrier, e.transmit_compressed};
  for (std::size_t i = 0; i < std::size(columns); ++i) EXPECT_EQ(columns[i], 201 + i) << i;
}

TEST(NetDev, LineRules) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> devices;
  };
  // substr(2) cuts the leading " 1" and leaves " 2 3 ... 16", which lets a case put its own first
  // number in front.
  const std::string sixteen = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
  // The first row makes "eth0:1 2 ... 16 17": no blank after the colon, and a seventeenth number
  // that is ignored. The second cuts the last three characters, " 16", and so falls one number
  // short. The header lines hold no colon at all.
  const Case cases[] = {
      {"numbers right after the colon", "eth0:1" + sixteen.substr(2) + " 17\n", {"eth0"}},
      {"fifteen numbers", "eth0:" + sixteen.substr(0, sixteen.size() - 3) + "\n", {}},
      {"garbage number", "eth0: x" + sixteen.substr(2) + "\n", {}},
      {"header lines", "Inter-|   Receive  |  Transmit\n face |bytes packets|bytes\n", {}},
      {"empty name", "   :" + sixteen + "\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> got;
    for (const auto& d : platform::parse_net_dev(c.text)) got.push_back(d.device);
    EXPECT_EQ(got, c.devices);
  }
}

TEST(NetClass, Attributes) {
  test::FakeOs os(test::fixture("counters-host"));
  platform::Dir net = os.open_dir("sys/class/net");
  std::string text;
  // The same string goes to each of these calls. What was read for eth0 must not show up in a
  // later result, which the missing speed of lo and the empty state of wlan9 check.
  platform::LinkState eth0 = platform::read_link_state(os, net, "eth0", text);
  EXPECT_EQ(eth0.operstate, "up");
  EXPECT_EQ(eth0.carrier, true);
  EXPECT_EQ(eth0.mtu, u64(1500));
  EXPECT_EQ(eth0.speed_mbps, u64(1000));
  EXPECT_EQ(eth0.address, "52:54:00:12:34:56");
  // lo has no speed file; an interface without a directory has nothing.
  EXPECT_EQ(platform::read_link_state(os, net, "lo", text).speed_mbps, nullopt);
  // An interface that has gone is no error: the caller gets a state whose figures are absent.
  platform::LinkState gone = platform::read_link_state(os, net, "wlan9", text);
  EXPECT_EQ(gone.operstate, nullopt);
  EXPECT_EQ(gone.mtu, nullopt);

  EXPECT_EQ(platform::parse_speed("-1\n"), nullopt);  // a virtual device's "unknown"
  EXPECT_EQ(platform::parse_speed("25000\n"), u64(25000));
  // An empty optional does not equal false, so this also proves that a value was read; a carrier
  // of 0 is known to be down, not unknown.
  EXPECT_EQ(platform::parse_carrier("0\n"), false);
  EXPECT_EQ(platform::parse_carrier("2\n"), nullopt);
  // Text of nothing but blanks counts as no word, not as an empty one.
  EXPECT_EQ(platform::parse_attribute_word(" \n"), nullopt);
}

TEST(PidLimits, SoftLimit) {
  // Row names contain blanks themselves, so a row cannot be split at blanks to find its name; the
  // name asked for is matched as a whole and the figures follow it.
  const std::string table =
      "Limit                     Soft Limit           Hard Limit           Units     \n"
      "Max cpu time              unlimited            unlimited            seconds   \n"
      "Max processes             63545                63545                processes \n"
      "Max open files            1024                 524288               files     \n";
  // The first figure is the soft limit, 1024; the hard limit of 524288 beside it must not be
  // taken.
  EXPECT_EQ(platform::parse_soft_limit(table, "Max open files"), Limit::of(1024));
  // "unlimited" is an answer, Limit::none(), and differs from nullopt, which stands for a row that
  // is missing or unreadable.
  EXPECT_EQ(platform::parse_soft_limit(table, "Max cpu time"), Limit::none());
  // The row "Max processes" is a prefix of this name and must not match it.
  EXPECT_EQ(platform::parse_soft_limit(table, "Max processesX"), nullopt);
  EXPECT_EQ(platform::parse_soft_limit(table, "Max locked memory"), nullopt);
  EXPECT_EQ(platform::parse_soft_limit("Max open files            lots   x  files\n",
                                       "Max open files"),
            nullopt);
}

TEST(PidStat, FieldsTheCountersReport) {
  // Every field numbered by proc(5), each holding its own number.
  std::string line = "42 (a (b) c) S";
  // Field n holds n * 100, so a reader that is off by one field gives a figure off by 100:
  // user_ticks is field 14 and must be 1400.
  for (int field = 4; field <= 52; ++field) line += " " + std::to_string(field * 100);
  auto stat = platform::parse_pid_stat(line);
  ASSERT_TRUE(stat);
  // The name holds blanks and parentheses, so it ends at the last ")". Ending it at the first one
  // would make "c)" the state and shift the later fields.
  EXPECT_EQ(stat->state, "S");
  EXPECT_EQ(stat->user_ticks, 1400u);
  EXPECT_EQ(stat->system_ticks, 1500u);
  EXPECT_EQ(stat->virtual_bytes, 2300u);
  EXPECT_EQ(stat->resident_pages, 2400u);
}

TEST(CgroupFiles, Values) {
  struct Case {
    const char* what;
    const char* text;
    u64 expected;
  };
  // 18446744073709551616 is 2^64, one above the largest 64-bit value; it must be refused, not
  // wrapped to 0. Blanks around the number are dropped, but a second word spoils the text.
  const Case cases[] = {
      {"with a line feed", "536870912\n", 536870912},
      {"blanks around", "  7 \n", 7},
      {"two words", "12 34\n", nullopt},
      {"negative", "-1\n", nullopt},
      {"empty", "", nullopt},
      {"above 64 bits", "18446744073709551616\n", nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::parse_cgroup_value(c.text), c.expected);
  }
}

TEST(CgroupFiles, KeyedValues) {
  // Two good lines, one whose value is no number and one with a key alone; the bad lines must not
  // disturb the good ones.
  const char* stat = "usage_usec 7500001\nuser_usec 5250002\nnr_throttled x\nsystem_usec\n";
  EXPECT_EQ(platform::parse_keyed_value(stat, "usage_usec"), u64(7500001));
  EXPECT_EQ(platform::parse_keyed_value(stat, "user_usec"), u64(5250002));
  EXPECT_EQ(platform::parse_keyed_value(stat, "nr_throttled"), nullopt);
  EXPECT_EQ(platform::parse_keyed_value(stat, "system_usec"), nullopt);
  EXPECT_EQ(platform::parse_keyed_value(stat, "usage"), nullopt);  // whole words only
  // memory.stat of version 1 has both inactive_file and total_inactive_file.
  const char* v1 = "inactive_file 11\ntotal_inactive_file 52428800\n";
  // One key is the tail of the other, so a key has to match from the start of its line; a plain
  // text search could return the other line's figure.
  EXPECT_EQ(platform::parse_keyed_value(v1, "total_inactive_file"), u64(52428800));
  EXPECT_EQ(platform::parse_keyed_value(v1, "inactive_file"), u64(11));
}

TEST(CgroupFiles, Limits) {
  struct Case {
    const char* what;
    // A pointer to the parser lets one table compare the rules of three file formats.
    std::optional<Limit> (*parse)(std::string_view);
    const char* text;
    std::optional<Limit> expected;
  };
  // The same text means different things by file: "max" is no limit in version 2 and garbage in
  // version 1, while "-1" is no limit for a version 1 quota. Version 1 memory shows no limit as a
  // huge number rounded to pages: 2^63 - 4096 and 2^63 - 65536 both give none(), yet 2^62 - 1 is
  // still a real limit.
  const Case cases[] = {
      {"v2 number", platform::parse_cgroup_limit, "1073741824\n", Limit::of(1073741824)},
      {"v2 max", platform::parse_cgroup_limit, "max\n", Limit::none()},
      {"v2 Max is no word of the kernel", platform::parse_cgroup_limit, "Max\n", nullopt},
      {"v2 two words", platform::parse_cgroup_limit, "max max\n", nullopt},
      {"v2 negative", platform::parse_cgroup_limit, "-5\n", nullopt},
      {"v1 quota", platform::parse_cfs_quota, "50000\n", Limit::of(50000)},
      {"v1 no quota", platform::parse_cfs_quota, "-1\n", Limit::none()},
      {"v1 lone minus", platform::parse_cfs_quota, "-\n", nullopt},
      {"v1 max is no v1 word", platform::parse_cfs_quota, "max\n", nullopt},
      {"v1 memory limit", platform::parse_v1_memory_limit, "268435456\n", Limit::of(268435456)},
      {"v1 no memory limit (4 KiB pages)", platform::parse_v1_memory_limit,
       "9223372036854771712\n", Limit::none()},
      {"v1 no memory limit (64 KiB pages)", platform::parse_v1_memory_limit,
       "9223372036854710272\n", Limit::none()},
      {"v1 just under 2^62 is a limit", platform::parse_v1_memory_limit,
       "4611686018427387903\n", Limit::of(4611686018427387903ull)},
      {"v1 garbage", platform::parse_v1_memory_limit, "lots\n", nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.parse(c.text), c.expected);
  }
}

TEST(CgroupFiles, CpuMax) {
  auto quota = platform::parse_cpu_max("150000 100000\n");
  ASSERT_TRUE(quota);
  // Quota and period belong together: 150000 of each 100000 microseconds is one and a half
  // processors.
  EXPECT_EQ(quota->quota, Limit::of(150000));
  EXPECT_EQ(quota->period, 100000u);
  auto none = platform::parse_cpu_max("max 100000\n");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->quota, Limit::none());
  // A missing period is not filled with a default, and "max" is accepted for the quota alone.
  EXPECT_FALSE(platform::parse_cpu_max("150000\n"));
  EXPECT_FALSE(platform::parse_cpu_max("max max\n"));
  EXPECT_FALSE(platform::parse_cpu_max(""));
}

}  // namespace

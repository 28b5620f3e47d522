#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "fake_os.h"
#include "platform/datetime.h"
#include "platform/host.h"
#include "platform/release.h"
#include "platform/stat.h"
#include "platform/uptime.h"
#include "platform/os.h"
#include "system_info_core/host.h"

namespace {

using platform::DateTime;
using platform::ReleaseSelector;
using system_info_core::host::HostInfo;

// gethostname as glibc has it: the name and its terminator must fit in
// `len`, or the call fails with ENAMETOOLONG rather than truncate.
std::function<int(char*, std::size_t)> glibc_gethostname(std::string name) {
  return [name](char* buf, std::size_t len) {
    // Equality already fails, because the terminator needs a byte of its own: a name of 64 bytes
    // is refused with len 64 and accepted with len 65.
    if (len <= name.size()) {
      errno = ENAMETOOLONG;
      return -1;
    }
    std::memcpy(buf, name.c_str(), name.size() + 1);
    return 0;
  };
}

int fail_hostname(char*, std::size_t) {
  // The buffer is left untouched, so a reader that ignored the result would work on whatever it
  // held before.
  errno = EFAULT;
  return -1;
}

// uname with `machine` copied into the field, cut at the field's size; the
// other fields are left as the caller gave them.
std::function<int(struct utsname*)> uname_machine(std::string machine) {
  return [machine](struct utsname* buf) {
    // No terminator is added. A short text relies on the caller having zeroed the structure, and a
    // text as long as the field leaves it without a zero byte, which the Architecture test makes
    // use of.
    std::memcpy(buf->machine, machine.data(), std::min(machine.size(), sizeof buf->machine));
    return 0;
  };
}

int fail_uname(struct utsname*) {
  errno = EFAULT;
  return -1;
}

// Clocks that answer only for the ids given; any other id fails as an
// unknown clock would.
std::function<int(clockid_t, struct timespec*)> clocks(std::map<clockid_t, struct timespec> time) {
  // The map is captured by value, so the returned function stays usable after the temporary it was
  // built from is gone.
  return [time](clockid_t id, struct timespec* ts) {
    auto it = time.find(id);
    if (it == time.end()) {
      errno = EINVAL;
      return -1;
    }
    *ts = it->second;
    return 0;
  };
}

// A wall clock and a boot clock half a second apart in their fractions: the
// boot instant from whole seconds is 1,700,000,000, from exact times one less.
const auto kClocks = clocks({{CLOCK_REALTIME, {1'700'000'500, 900'000'000}},
                             {CLOCK_BOOTTIME, {500, 990'000'000}}});

std::function<int(struct sysinfo*)> sysinfo_uptime(long seconds) {
  return [seconds](struct sysinfo* info) {
    info->uptime = seconds;
    return 0;
  };
}

int fail_sysinfo(struct sysinfo*) {
  errno = EFAULT;
  return -1;
}

// Every call of the host facet fails.
void fail_every_call(test::FakeOs& os) {
  // Tests call this first and then install the calls that should succeed; in the other order it
  // would overwrite them.
  os.sysconf_fn = [](int) { return -1L; };
  os.gethostname_fn = fail_hostname;
  os.uname_fn = fail_uname;
  // An empty map knows no clock, so each id fails with EINVAL.
  os.clock_gettime_fn = clocks({});
  os.sysinfo_fn = fail_sysinfo;
}

// --- Reader -----------------------------------------------------------------

TEST(HostName, BufferAndText) {
  const std::string full(64, 'h');  // the longest name Linux allows
  struct Case {
    const char* what;
    long limit;  // from sysconf(_SC_HOST_NAME_MAX); -1 is a failing call
    std::function<int(char*, std::size_t)> gethostname;
    std::optional<std::string> expected;
  };
  // The buffer is the limit plus one byte for the terminator. With 64, a name of 64 bytes fits and
  // one of 65 does not. With 16, the buffer of 17 cannot take 17 bytes and a terminator. With 8, a
  // call that writes no terminator fills 9 bytes, and all 9 become the text. LONG_MAX has to be
  // bounded before one is added, or the sum would overflow.
  const Case cases[] = {
      {"a short name", 64, glibc_gethostname("build-01"), "build-01"},
      {"a name of the full limit still fits", 64, glibc_gethostname(full), full},
      {"without sysconf the limit is 64", -1, glibc_gethostname(full), full},
      {"without sysconf 65 bytes are too many", -1, glibc_gethostname(full + "h"), std::nullopt},
      {"a wild limit from sysconf is bounded", LONG_MAX, glibc_gethostname("build-01"),
       "build-01"},
      {"the limit from sysconf is used", 16, glibc_gethostname(std::string(17, 'h')),
       std::nullopt},
      {"UTF-8 beyond ASCII", 64, glibc_gethostname("h\xc3\xa4st"), "h\xc3\xa4st"},
      {"not UTF-8", 64, glibc_gethostname("host\xff"), std::nullopt},
      {"the call fails", 64, fail_hostname, std::nullopt},
      {"no terminator: the text is the whole buffer", 8,
       [](char* buf, std::size_t len) {
         std::memset(buf, 'h', len);
         return 0;
       },
       std::string(9, 'h')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os;
    // Any other sysconf name gets 4, so a reader that asked for the wrong one would end up with
    // too small a buffer and fail the 64-byte rows.
    os.sysconf_fn = [&](int name) { return name == _SC_HOST_NAME_MAX ? c.limit : 4L; };
    os.gethostname_fn = c.gethostname;
    EXPECT_EQ(platform::host_name(os), c.expected);
  }
}

TEST(ReleaseFiles, FieldLookup) {
  using std::nullopt;
  // In the last three columns nullopt means that no usable file has the field, while an empty
  // string means that its line is there with nothing left after the '='.
  struct Case {
    const char* what;
    std::optional<std::string> os_release, lsb_release;
    std::optional<std::string> name, version, id;
  };
  // The fallback is entered for an absent field, not for an empty one: "NAME=" gives "" although
  // DISTRIB_ID is present. It can supply a name and a version but no id, so its own ID line is
  // ignored. One invalid byte disqualifies a whole file, even in an unrelated line such as LOGO,
  // and then the intact fields beside it are lost as well.
  const Case cases[] = {
      {"double quotes go", "NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\nID=ubuntu\n", nullopt,
       "Ubuntu", "22.04", "ubuntu"},
      {"single quotes stay", "NAME='Alpine Linux'\nVERSION_ID='3.19'\n", nullopt,
       "'Alpine Linux'", "'3.19'", nullopt},
      {"nothing is trimmed", "NAME= Fedora \nVERSION_ID=\t39\n", nullopt, " Fedora ", "\t39",
       nullopt},
      {"every double quote goes, inside too", "NAME=\"Acme \"Cloud\" OS\"\n", nullopt,
       "Acme Cloud OS", nullopt, nullopt},
      {"a key matches only at the very start of a line",
       "PRETTY_NAME=\"Debian 12\"\nVERSION=\"12 (bookworm)\"\n NAME=indented\nname=lower\n"
       "VERSION_ID=\"12\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n",
       nullopt, "Debian GNU/Linux", "12", "debian"},
      {"the first matching line wins", "NAME=first\nNAME=second\n", nullopt, "first", nullopt,
       nullopt},
      {"CRLF lines", "NAME=\"Debian\"\r\nVERSION_ID=\"12\"\r\nID=debian\r\n", nullopt, "Debian",
       "12", "debian"},
      {"a carriage return not before a line feed stays", "NAME=a\rb\nVERSION_ID=12\r", nullopt,
       "a\rb", "12\r", nullopt},
      {"an empty value is a value", "NAME=\nVERSION_ID=\"\"\n",
       "DISTRIB_ID=Lsb\nDISTRIB_RELEASE=9\n", "", "", nullopt},
      {"a missing line falls back field by field", "NAME=\"Arch Linux\"\nID=arch\n",
       "DISTRIB_ID=Arch\nDISTRIB_RELEASE=rolling\n", "Arch Linux", "rolling", "arch"},
      {"no os-release: the fallback's own keys",
       nullopt, "NAME=wrong\nDISTRIB_ID=\"Ubuntu\"\nDISTRIB_RELEASE=22.04\nID=wrong\n", "Ubuntu",
       "22.04", nullopt},
      {"an os-release that is not UTF-8 is not used",
       "NAME=Ubuntu\nVERSION_ID=22.04\nID=ubuntu\nLOGO=\xff\n",
       "DISTRIB_ID=LsbUbuntu\nDISTRIB_RELEASE=22.04.3\n", "LsbUbuntu", "22.04.3", nullopt},
      {"a fallback that is not UTF-8 is not used either", nullopt,
       "DISTRIB_ID=x\nDISTRIB_RELEASE=\xc3\n", nullopt, nullopt, nullopt},
      {"neither file", nullopt, nullopt, nullopt, nullopt, nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os;
    // Leaving the entry out of `files` presents a missing file, which is not the same as a file
    // with empty text.
    if (c.os_release) os.files["etc/os-release"] = *c.os_release;
    if (c.lsb_release) os.files["etc/lsb-release"] = *c.lsb_release;
    platform::ReleaseFiles release(os, "etc/lsb-release");
    EXPECT_EQ(release.field(ReleaseSelector::name), c.name);
    EXPECT_EQ(release.field(ReleaseSelector::version), c.version);
    EXPECT_EQ(release.field(ReleaseSelector::distribution_id), c.id);
  }
}

// Counts the reads of each path.
class CountingOs : public test::FakeOs {
 public:
  // It is mutable because read_file() is const and still has to count.
  mutable std::map<std::string, int, std::less<>> reads;
  bool read_file(std::string_view path, std::string& out) const override {
    // Counting comes before the read, so attempts at files that do not exist are included.
    ++reads[std::string(path)];
    return FakeOs::read_file(path, out);
  }
};

TEST(ReleaseFiles, ReadsEachFileOnceAndTheFallbackOnlyWhenNeeded) {
  CountingOs os;
  os.files["etc/os-release"] = "NAME=Ubuntu\nID=ubuntu\n";
  os.files["etc/lsb-release"] = "DISTRIB_RELEASE=22.04\n";
  platform::ReleaseFiles release(os, "etc/lsb-release");
  EXPECT_EQ(release.field(ReleaseSelector::name), "Ubuntu");
  // For a path that was never read, operator[] inserts a count of 0, so the comparison also works
  // for the untouched fallback.
  EXPECT_EQ(os.reads["etc/lsb-release"], 0);
  EXPECT_EQ(release.field(ReleaseSelector::version), "22.04");
  // The version is asked for twice on purpose: the second answer has to come from text that
  // `release` kept, or the fallback's count below would be 2.
  EXPECT_EQ(release.field(ReleaseSelector::version), "22.04");
  EXPECT_EQ(os.reads["etc/os-release"], 1);
  EXPECT_EQ(os.reads["etc/lsb-release"], 1);
}

TEST(Architecture, MachineField) {
  struct Case {
    const char* what;
    std::function<int(struct utsname*)> uname;
    std::optional<std::string> expected;
  };
  // 80 bytes are more than the field holds, so uname_machine() cuts them and leaves no zero byte.
  // The reader has to stop at sizeof(utsname::machine) instead of running into the next field.
  const Case cases[] = {
      {"64-bit ARM", uname_machine("aarch64"), "aarch64"},
      {"a field without a zero byte is read to its end", uname_machine(std::string(80, 'm')),
       std::string(sizeof(utsname::machine), 'm')},
      {"not UTF-8", uname_machine("x86\xff"), std::nullopt},
      {"the call fails", fail_uname, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os;
    os.uname_fn = c.uname;
    EXPECT_EQ(platform::architecture(os), c.expected);
  }
}

TEST(BootTime, BtimeLineThenClocks) {
  const std::string stat =
      "cpu  10132153 290696 3084719 46828483 16683 0 25195 0 0 0\n"
      "intr 1462898 0 0 0\nctxt 115315136\n";
  struct Case {
    const char* what;
    std::optional<std::string> stat;
    std::function<int(clockid_t, struct timespec*)> clock_gettime;
    // The type is unsigned, so 0 stands for a boot time that cannot be told: a clock failed, or
    // the difference would be negative. 100 - 200 must give 0 and not wrap to a huge count.
    std::uint64_t expected;
  };
  // Rows with clocks({}) prove that the btime line is enough, since failing clocks would give 0.
  // The line without a count has working clocks for the opposite reason: a fallback would show as
  // 1,700,000,000. Folding takes value * 10 + (byte - '0'), so "12a" gives 12 * 10 + 49 = 169.
  // With kClocks the whole seconds give 1,700,000,500 - 500, while the exact difference of
  // 1,699,999,999.91 would be cut to one second less.
  const Case cases[] = {
      {"the btime line", stat + "btime 1700000000\nprocesses 191282\n", clocks({}),
       1'700'000'000},
      {"blanks around the count", "btime \t 1700000000  \n", clocks({}), 1'700'000'000},
      {"the first btime line wins", "btime 1\nbtime 2\n", clocks({}), 1},
      {"a btime line without a count is 0, not the clocks", "btime   \n", kClocks, 0},
      {"the count is folded without validation", "btime 12a\n", clocks({}),
       12 * 10 + ('a' - '0')},
      // 10^20 - 1 modulo 2^64.
      {"a count beyond 64 bits wraps", "btime 99999999999999999999\n", clocks({}),
       7'766'279'631'452'241'919u},
      {"btime must begin the line", stat + " btime 5\n", kClocks, 1'700'000'000},
      {"no btime line: now less the time since boot, in whole seconds", stat, kClocks,
       1'700'000'000},
      {"no /proc/stat", std::nullopt, kClocks, 1'700'000'000},
      {"the wall clock fails", stat, clocks({{CLOCK_BOOTTIME, {500, 0}}}), 0},
      {"the boot clock fails", stat, clocks({{CLOCK_REALTIME, {1'700'000'500, 0}}}), 0},
      {"the boot clock ahead of the wall clock", stat,
       clocks({{CLOCK_REALTIME, {100, 0}}, {CLOCK_BOOTTIME, {200, 0}}}), 0},
      {"a wall clock before 1970", stat,
       clocks({{CLOCK_REALTIME, {-5, 0}}, {CLOCK_BOOTTIME, {10, 0}}}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os;
    if (c.stat) os.files["proc/stat"] = *c.stat;
    os.clock_gettime_fn = c.clock_gettime;
    EXPECT_EQ(platform::boot_time(os), c.expected);
  }
}

TEST(Uptime, ProcUptimeThenSysinfo) {
  struct Case {
    const char* what;
    std::optional<std::string> uptime;
    std::function<int(struct sysinfo*)> sysinfo;
    // The kernel's figure is signed, so a sysinfo uptime of -3 has to become 0 and not its
    // unsigned image.
    std::uint64_t expected;
  };
  // 4242 marks an answer that came from sysinfo. The first figure is the text before the first
  // '.', so "350735 234388" is not cut and fails as a number with its blank inside.
  // 18446744073709551616 is 2^64, one more than 64 bits hold, and is refused here, whereas an
  // oversized btime count wraps.
  const Case cases[] = {
      {"whole seconds of the first figure", "350735.47 234388.90\n", sysinfo_uptime(4242),
       350735},
      {"one leading plus", "+12.50 3.00\n", sysinfo_uptime(4242), 12},
      {"no '.' leaves the whole text, not a number", "350735 234388\n", sysinfo_uptime(4242),
       4242},
      {"not a number", "up.5 1.0\n", sysinfo_uptime(4242), 4242},
      {"negative", "-1.00 0.00\n", sysinfo_uptime(4242), 4242},
      {"beyond 64 bits", "18446744073709551616.00 1.00\n", sysinfo_uptime(4242), 4242},
      {"an empty file", "", sysinfo_uptime(4242), 4242},
      {"no /proc/uptime", std::nullopt, sysinfo_uptime(4242), 4242},
      {"sysinfo fails", std::nullopt, fail_sysinfo, 0},
      {"sysinfo not positive", std::nullopt, sysinfo_uptime(-3), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os;
    if (c.uptime) os.files["proc/uptime"] = *c.uptime;
    os.sysinfo_fn = c.sysinfo;
    EXPECT_EQ(platform::uptime(os), c.expected);
  }
}

// --- Facet ------------------------------------------------------------------

void expect_host(const HostInfo& got, const HostInfo& want) {
  // The fields are compared one by one so that a failure names the one that differs.
  EXPECT_EQ(got.hostName, want.hostName);
  EXPECT_EQ(got.osName, want.osName);
  EXPECT_EQ(got.osVersion, want.osVersion);
  EXPECT_EQ(got.osType, want.osType);
  EXPECT_EQ(got.arch, want.arch);
  EXPECT_EQ(got.bootTime, want.bootTime);
  EXPECT_EQ(got.uptime, want.uptime);
}

TEST(HostInfo, UbuntuMachine) {
  test::FakeOs os(test::fixture("ubuntu-22.04"));
  // Since sysinfo and the clocks stay broken, the boot instant and the uptime can be right only if
  // they come from the fixture's files. The host name still works without sysconf, because the
  // limit then defaults to 64.
  fail_every_call(os);
  os.gethostname_fn = glibc_gethostname("jammy-builder");
  os.uname_fn = uname_machine("aarch64");
  HostInfo info = HostInfo::default_(os);
  // 1,700,000,000 s are 19,675 days and 80,000 s, which is 22:13:20 on 14 November 2023.
  expect_host(info, {"jammy-builder", "Ubuntu", "22.04", "linux", "aarch64",
                     {2023, 11, 14, 80'000, 0}, 350735});
  EXPECT_EQ(platform::unix_millis(info.bootTime), 1'700'000'000'000);
}

TEST(HostInfo, RollingReleaseTakesTheVersionFromLsbRelease) {
  test::FakeOs os(test::fixture("rolling-release"));
  HostInfo info = HostInfo::default_(os);
  EXPECT_EQ(info.osName, "Arch Linux");
  EXPECT_EQ(info.osVersion, "rolling");
}

TEST(HostInfo, EmptyRootAndFailingCallsGiveNeutralValues) {
  test::FakeOs os;
  fail_every_call(os);
  // Without a btime line or a clock the boot count is 0, so DateTime{} has to equal the instant
  // that the BootInstant test spells out as 1 January 1970.
  expect_host(HostInfo::default_(os),
              {"Unknown", "Unknown", "Unknown", "linux", "x86_64", DateTime{}, 0});
}

TEST(HostInfo, UnusableTextsGiveTheFallbacks) {
  test::FakeOs os;
  fail_every_call(os);
  os.gethostname_fn = glibc_gethostname("host\xff");
  os.uname_fn = uname_machine("arm\xc0");
  // The stray byte sits on a line of its own, yet the well-formed NAME and VERSION_ID lines are
  // lost with it, and no lsb-release is there to step in.
  os.files["etc/os-release"] = "NAME=Ubuntu\nVERSION_ID=22.04\n\xfe\n";
  HostInfo info = HostInfo::default_(os);
  EXPECT_EQ(info.hostName, "Unknown");
  EXPECT_EQ(info.arch, "x86_64");
  EXPECT_EQ(info.osName, "Unknown");
  EXPECT_EQ(info.osVersion, "Unknown");
}

TEST(HostInfo, BootInstant) {
  struct Case {
    const char* btime;
    DateTime expected;
  };
  // 2^64 - 1 read as signed is -1, hence second 86,399 of the last day of 1969. 8,639,999,999,999
  // is 100,000,000 days of 86,400 s less one second.
  const Case cases[] = {
      {"1700000000", {2023, 11, 14, 80'000, 0}},
      {"0", {1970, 1, 1, 0, 0}},
      // Taken as signed: the largest count is one second before 1970.
      {"18446744073709551615", {1969, 12, 31, 86'399, 0}},
      // The last second of the calendar, the day before +275760-09-13.
      {"8639999999999", {275760, 9, 12, 86'399, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.btime);
    test::FakeOs os;
    os.files["proc/stat"] = std::string("btime ") + c.btime + "\n";
    EXPECT_EQ(HostInfo::default_(os).bootTime, c.expected);
  }
}

TEST(HostInfoDeathTest, BootTimeOutsideTheCalendarIsFatal) {
  // The first count is one second past the last one accepted. The second is 2^63, which read as
  // signed is the lowest negative value and so leaves the calendar at its other end.
  for (const char* btime : {"8640000000000", "9223372036854775808"}) {
    SCOPED_TRACE(btime);
    test::FakeOs os;
    os.files["proc/stat"] = std::string("btime ") + btime + "\n";
    // The statement runs in a child process, so the abort ends that process and the loop goes on
    // to the next count. The pattern is matched against the child's standard error.
    EXPECT_EXIT(HostInfo::default_(os), testing::KilledBySignal(SIGABRT),
                "host\\.cpp:[0-9]+: Invalid boot time timestamp");
  }
}

TEST(HostInfo, EmptyFixtureOnTheLiveMachine) {
  // No files, live calls: the release texts are missing, the boot instant
  // comes from the clocks and the uptime from sysinfo. Each is checked
  // against what the kernel publishes elsewhere.
  const platform::Os& live = platform::live_os();
  std::string stat, hostname;
  std::optional<std::uint64_t> btime;
  if (live.read_file("proc/stat", stat)) btime = platform::parse_stat(stat).btime;
  // Without this line there is nothing to compare the boot instant with, so the test is skipped
  // rather than failed.
  if (!btime) GTEST_SKIP() << "no btime line in /proc/stat";
  ASSERT_TRUE(live.read_file("proc/sys/kernel/hostname", hostname));

  // The live seam's calls with a root that holds no files.
  platform::LiveOs os(test::fixture("empty"));
  HostInfo info = HostInfo::default_(os);
  // The kernel's file ends in a line feed that gethostname does not return. If there were none,
  // find() would give npos and the whole text would be used.
  EXPECT_EQ(info.hostName, hostname.substr(0, hostname.find('\n')));
  EXPECT_EQ(info.osName, "Unknown");
  EXPECT_EQ(info.osVersion, "Unknown");
  EXPECT_EQ(info.osType, "linux");
  EXPECT_FALSE(info.arch.empty());
  std::int64_t boot = platform::unix_millis(info.bootTime) / 1000;
  // The facet subtracts two clocks already cut to whole seconds, which alone can shift the result
  // by a second, so a small tolerance is needed in place of equality.
  EXPECT_NEAR(static_cast<double>(boot), static_cast<double>(*btime), 2.0);
  // Boot instant plus uptime is now.
  EXPECT_NEAR(static_cast<double>(*btime + info.uptime), static_cast<double>(::time(nullptr)),
              2.0);
}

}  // namespace

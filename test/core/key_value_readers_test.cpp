// The readers of "key: value" files, each given its value written right
// after the colon, after a tab and after several blanks, as other kernels
// and tools write them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cpuinfo.h"
#include "platform/meminfo.h"
#include "platform/pid_io.h"
#include "platform/pid_status.h"

namespace {

using Read = std::function<std::optional<std::uint64_t>(const std::string&)>;

TEST(KeyValueReaders, BlanksBetweenColonAndValue) {
  struct Case {
    const char* file;
    // The file's text with `sep` between the colon and the value 4096.
    std::function<std::string(const std::string& sep)> text;
    Read read;
    // What is read with the value after ": ", ":", ":\t" and ":    ".
    std::optional<std::uint64_t> blank, none, tab, blanks;
  };
  const std::optional<std::uint64_t> nothing;
  const Case cases[] = {
      {"meminfo",
       [](const std::string& sep) { return "MemFree: 1 kB\nMemTotal:" + sep + "4096 kB\nCached: 2 kB\n"; },
       [](const std::string& t) {
         std::vector<platform::MeminfoLine> lines;
         platform::parse_meminfo(t, lines);
         return platform::meminfo_value(lines, "MemTotal");
       },
       4096, 4096, 4096, 4096},
      {"status",
       [](const std::string& sep) { return "Name:\tnode\nTgid:" + sep + "4096\nPid:\t4097\n"; },
       [](const std::string& t) -> std::optional<std::uint64_t> { return platform::parse_tgid(t); },
       4096, 4096, 4096, 4096},
      {"status, a figure in kB",
       [](const std::string& sep) { return "VmDataX:\t1 kB\nVmSize:\t2 kB\nVmData:" + sep + "4096 kB\n"; },
       [](const std::string& t) { return platform::parse_status_kb(t, "VmData"); },
       4096, 4096, 4096, 4096},
      // The io file's lines are split at the first ": ", the only separator
      // the kernel has ever written there.
      {"io",
       [](const std::string& sep) { return "rchar: 1\nread_bytes:" + sep + "4096\nwrite_bytes: 2\n"; },
       [](const std::string& t) { return platform::parse_pid_io(t).read_bytes; },
       4096, nothing, nothing, nothing},
      {"cpuinfo, the clock",
       [](const std::string& sep) { return "processor\t: 0\ncpu MHz\t\t:" + sep + "4096.000\n"; },
       [](const std::string& t) { return platform::parse_cpuinfo_mhz(t); },
       4096, 4096, 4096, 4096},
      {"cpuinfo, the cores",
       [](const std::string& sep) {
         return "processor\t: 0\nphysical id\t:" + sep + "0\ncpu cores\t:" + sep + "4096\n";
       },
       [](const std::string& t) -> std::optional<std::uint64_t> {
         return platform::parse_physical_cores(t);
       },
       4096, 4096, 4096, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.read(c.text(" ")), c.blank);
    EXPECT_EQ(c.read(c.text("")), c.none) << "right after the colon";
    EXPECT_EQ(c.read(c.text("\t")), c.tab) << "after a tab";
    EXPECT_EQ(c.read(c.text("    ")), c.blanks) << "after several blanks";
  }
}

TEST(KeyValueReaders, BrandAfterAnySpacing) {
  for (const char* sep : {" ", "", "\t", "    "}) {
    SCOPED_TRACE('"' + std::string(sep) + '"');
    std::string text = std::string("processor\t:") + sep + "0\nvendor_id\t:" + sep +
                       "GenuineIntel\nmodel name\t:" + sep + "Model Zero\n";
    EXPECT_EQ(platform::parse_brand(text, 0), "Model Zero");
  }
}

}  // namespace

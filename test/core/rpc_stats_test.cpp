// /proc/net/rpc/nfs and nfsd: a name and unsigned decimals a line, the
// procedure lines' leading count checked and left off, the thread line's
// decimal fractions skipped.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_os.h"
#include "platform/rpc_stats.h"

namespace {

using Line = std::pair<std::string, std::vector<std::uint64_t>>;

std::vector<Line> lines_of(const std::vector<platform::RpcStatsLine>& parsed) {
  std::vector<Line> out;
  for (const auto& l : parsed) out.emplace_back(std::string(l.name), l.values);
  return out;
}

TEST(RpcStats, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"net 18628 0 18628 6\nrpc 4329785 0 4338291\n", true,
       {{"net", {18628, 0, 18628, 6}}, {"rpc", {4329785, 0, 4338291}}}},
      // The count of a procedure line is left off.
      {"proc3 3 7 8 9\nproc4ops 1 0", true, {{"proc3", {7, 8, 9}}, {"proc4ops", {0}}}},
      {"proc4 0\n", true, {{"proc4", {}}}},
      // Older kernels' thread line: the count, the times it was full, then seconds.
      {"th 8 0 0.000 12.345 0.000\n", true, {{"th", {8, 0}}}},
      {"th 16 2\n\n  \nio 1 2\n", true, {{"th", {16, 2}}, {"io", {1, 2}}}},
      {"", true, {}},
      // A count that is not the number of the values after it.
      {"proc3 22 1 2 3\n", false, {}},
      {"proc2 1 5 6\n", false, {}},
      {"net 1 2\nrpc\n", false, {}},
      {"net 1 -2\n", false, {}},
      {"rc 0 6 1.5\n", false, {}},
      {"th 8 x 0.000\n", false, {}},
      {"io 18446744073709551616 0\n", false, {}},
  };
  std::vector<platform::RpcStatsLine> out;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::parse_rpc_stats(c.text, out), c.ok) << c.text;
    EXPECT_EQ(lines_of(out), c.lines) << c.text;
  }
}

TEST(RpcStats, ReadsTheFixtureMissingAndMalformed) {
  using State = platform::Source::State;
  std::string text;
  std::vector<platform::RpcStatsLine> out;
  test::FakeOs os(test::fixture("file-server"));
  ASSERT_TRUE(platform::read_rpc_stats(os, "proc/net/rpc/nfs", text, out).ok());
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(lines_of(out)[1], (Line{"rpc", {1218785, 3, 1218797}}));
  EXPECT_EQ(out[3].name, "proc4");
  EXPECT_EQ(out[3].values.size(), 69u);
  EXPECT_EQ(platform::find_rpc_line(out, "proc3")->values.front(), 100u);
  EXPECT_EQ(platform::find_rpc_line(out, "proc2"), nullptr);
  test::FakeOs empty;
  platform::Source missing = platform::read_rpc_stats(empty, "proc/net/rpc/nfs", text, out);
  EXPECT_EQ(missing.state, State::unreadable);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_TRUE(out.empty());
  for (const char* bad : {"", "\n", "proc3 2 1\n"}) {
    test::FakeOs os2;
    os2.files["proc/net/rpc/nfsd"] = bad;
    EXPECT_EQ(platform::read_rpc_stats(os2, "proc/net/rpc/nfsd", text, out).state, State::malformed) << bad;
  }
}

}  // namespace

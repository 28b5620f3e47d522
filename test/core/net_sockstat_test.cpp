// /proc/net/sockstat and sockstat6: "Proto: key value ..." lines.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "fake_os.h"
#include "platform/net_sockstat.h"

namespace {

using Field = std::tuple<std::string, std::string, std::uint64_t>;
using Fields = std::vector<Field>;

// Copies the fields into tuples, which compare and print as whole lists.
Fields fields_of(const std::vector<platform::SockstatField>& parsed) {
  Fields out;
  for (const auto& f : parsed) out.emplace_back(std::string(f.protocol), std::string(f.key), f.value);
  return out;
}

TEST(NetSockstat, ParseTable) {
  struct Case {
    const char* text;
    bool whole;
    Fields fields;
  };
  // After the protocol and its colon the words are taken in twos, so "TCP: inuse 4 orphan 1" gives
  // two fields under TCP. In "TCP: inuse 4 mem" the last key has no value, which drops the good
  // inuse 4 with it, and RAW on the next line is not reached. Values are unsigned, so -4 is
  // refused, and a line needs both a protocol and at least one pair.
  const Case cases[] = {
      {"sockets: used 18\nTCP: inuse 4 orphan 1 tw 2 alloc 5 mem 522\n", true,
       {{"sockets", "used", 18}, {"TCP", "inuse", 4}, {"TCP", "orphan", 1}, {"TCP", "tw", 2},
        {"TCP", "alloc", 5}, {"TCP", "mem", 522}}},
      {"FRAG6: inuse 15 memory 16\n\n", true, {{"FRAG6", "inuse", 15}, {"FRAG6", "memory", 16}}},
      {"", true, {}},
      // A bad line ends the parse and adds none of its pairs.
      {"UDP: inuse 3\nTCP: inuse 4 mem\nRAW: inuse 8\n", false, {{"UDP", "inuse", 3}}},
      {"TCP: inuse -4\n", false, {}},
      {"TCP inuse 4\n", false, {}},
      {"TCP:\n", false, {}},
      {": inuse 4\n", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<platform::SockstatField> out;
    EXPECT_EQ(platform::parse_net_sockstat(c.text, out), c.whole) << c.text;
    EXPECT_EQ(fields_of(out), c.fields) << c.text;
  }
}

TEST(NetSockstat, ReadsBothFilesAndTellsMissingFromMalformed) {
  using State = platform::Source::State;
  test::FakeOs os(test::fixture("proc-counter-families"));
  std::string v4, v6;
  std::vector<platform::SockstatField> out;
  ASSERT_TRUE(platform::read_net_sockstat(os, v4, out).ok());
  // Reads into the same list, behind the 12 fields of sockstat, so index 11 is the last of the
  // first file and 17 the last of the second.
  ASSERT_TRUE(platform::read_net_sockstat6(os, v6, out).ok());
  Fields fields = fields_of(out);
  ASSERT_EQ(fields.size(), 12u + 6u);
  EXPECT_EQ(fields[0], (Field{"sockets", "used", 18}));
  EXPECT_EQ(fields[11], (Field{"FRAG", "memory", 10}));
  EXPECT_EQ(fields[17], (Field{"FRAG6", "memory", 16}));

  test::FakeOs old(test::fixture("proc-counter-families-old-kernel"));
  // Emptied here so that the check below speaks for this read alone.
  out.clear();
  platform::Source missing = platform::read_net_sockstat6(old, v6, out);
  EXPECT_EQ(missing.state, State::unreadable);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_TRUE(out.empty());

  // An empty text is whole to the parser, as the table has it, but an empty file is malformed to
  // the reader.
  for (const char* bad : {"", "sockets used 1\n"}) {
    test::FakeOs os2;
    os2.files["proc/net/sockstat"] = bad;
    EXPECT_EQ(platform::read_net_sockstat(os2, v4, out).state, State::malformed) << bad;
  }
}

}  // namespace

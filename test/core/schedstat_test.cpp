/*
 * Reads the run time, wait time and timeslices of each processor from text in the form of
 * proc/schedstat. The rules for single lines are checked on literal texts, then the same parsing
 * is checked through a fake system with a good, a garbled and a missing file.
 */
#include "platform/schedstat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_os.h"

namespace {

// Holds the figures the tests compare; the defaulted equality lets whole vectors be compared at
// once.
struct Row {
  std::uint64_t cpu, running, waiting, slices;
  bool operator==(const Row&) const = default;
};

std::vector<Row> rows(std::string_view text) {
  std::vector<Row> out;
  for (const auto& c : platform::parse_schedstat(text)) {
    out.push_back({c.cpu, c.running_ns, c.waiting_ns, c.timeslices});
  }
  return out;
}

TEST(Schedstat, LineRules) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Row> expected;
  };
  // A line counts if it starts with cpu and a plain number, followed by at least nine unsigned
  // numbers, of which the seventh to ninth are kept. A line that breaks this is dropped alone:
  // after the one with eight fields, cpu1 is still read.
  const Case cases[] = {
      {"version 15", "version 15\ntimestamp 4295117437\ncpu0 1 0 3 4 5 6 70 80 90\n"
                     "domain0 00000003 4567 4544 20\ncpu1 1 0 3 4 5 6 71 81 91\n",
       {{0, 70, 80, 90}, {1, 71, 81, 91}}},
      {"no line feed at the end", "cpu12 0 0 0 0 0 0 7 8 9", {{12, 7, 8, 9}}},
      {"words after the ninth ignored", "cpu0 0 0 0 0 0 0 7 8 9 10 11\n", {{0, 7, 8, 9}}},
      {"eight fields", "cpu0 0 0 0 0 0 0 7 8\ncpu1 0 0 0 0 0 0 7 8 9\n", {{1, 7, 8, 9}}},
      {"a word that is no number", "cpu0 0 0 0 0 x 0 7 8 9\n", {}},
      {"a negative figure", "cpu0 0 0 0 0 0 0 -7 8 9\n", {}},
      {"no processor number", "cpu 0 0 0 0 0 0 7 8 9\n", {}},
      {"a processor number with a sign", "cpu+1 0 0 0 0 0 0 7 8 9\n", {}},
      {"a domain line alone", "domain0 0 0 0 0 0 0 7 8 9\n", {}},
      {"the largest figures", "cpu0 0 0 0 0 0 0 18446744073709551615 1 2\n",
       {{0, UINT64_MAX, 1, 2}}},
      {"beyond 64 bits", "cpu0 0 0 0 0 0 0 18446744073709551616 1 2\n", {}},
      {"tabs between the words", "cpu3\t0\t0\t0\t0\t0\t0\t7\t8\t9\n", {{3, 7, 8, 9}}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(c.text), c.expected) << c.what;
}

TEST(Schedstat, ReadFromTheFile) {
  test::FakeOs os(test::fixture("laptop-sensors"));
  std::vector<platform::CpuSchedstat> cpus;
  ASSERT_TRUE(platform::read_schedstat(os, cpus).ok());
  // Has to hold before cpus[3] is touched below.
  ASSERT_EQ(cpus.size(), 4u);
  EXPECT_EQ(cpus[0].running_ns, 2503401366131u);
  EXPECT_EQ(cpus[0].waiting_ns, 1012934623471u);
  EXPECT_EQ(cpus[0].timeslices, 31415926u);
  EXPECT_EQ(cpus[3].cpu, 3u);

  test::FakeOs garbled;
  garbled.files["proc/schedstat"] = "version 15\ntimestamp 1\n";
  // Without a single processor line the text is malformed, and the four entries of the earlier
  // reading must be cleared from the reused vector.
  EXPECT_EQ(platform::read_schedstat(garbled, cpus).state, platform::Source::State::malformed);
  EXPECT_TRUE(cpus.empty());

  test::FakeOs none;
  platform::Source source = platform::read_schedstat(none, cpus);
  // A missing file is told apart from a garbled one by its state, and carries the errno.
  EXPECT_EQ(source.state, platform::Source::State::unreadable);
  EXPECT_EQ(source.error, ENOENT);
}

}  // namespace

// One native counters read of every default group, gathered in turn on the
// calling thread against gathered on the reader threads as readCounters()
// does, rounds alternating; then each group alone, in turn. No JavaScript
// record is made: these are the reads alone. Prints medians per read.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "counters.h"

namespace {

namespace sc = system_info_counters;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double micros(Clock::time_point since) {
  return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

}  // namespace

int main() {
  const platform::Os& os = platform::live_os();
  constexpr int kRounds = 10;
  constexpr int kReads = 100;
  std::vector<double> in_turn, at_once;
  for (int round = 0; round < kRounds; ++round) {
    for (sc::Gathering g : {sc::Gathering::sequential, sc::Gathering::concurrent}) {
      std::vector<double>& out = g == sc::Gathering::sequential ? in_turn : at_once;
      for (int i = 0; i < kReads; ++i) {
        Clock::time_point start = Clock::now();
        sc::Counters c = sc::read_counters(os, sc::Groups::defaults(), {}, g);
        out.push_back(micros(start));
      }
    }
  }
  double s = median(in_turn);
  double c = median(at_once);
  std::printf("\nnative counters read of every default group, without the JavaScript record (µs; %d reads each)\n",
              kRounds * kReads);
  std::printf("  in turn on the calling thread                median %10.2f\n", s);
  std::printf("  on the reader threads, as readCounters()     median %10.2f   ratio %.3f\n", c, c / s);
  std::printf("  each group alone, in turn:");
  for (std::size_t g = 0; g + 1 < sc::kGroupNames.size(); ++g) {
    sc::Groups one;
    one.add(static_cast<sc::Group>(g));
    std::vector<double> t;
    for (int i = 0; i < kReads * 2; ++i) {
      Clock::time_point start = Clock::now();
      sc::Counters r = sc::read_counters(os, one, {}, sc::Gathering::sequential);
      t.push_back(micros(start));
    }
    std::printf(" %s %.0f", std::string(sc::kGroupNames[g]).c_str(), median(t));
  }
  std::printf("\n");
}

// Gathering the groups on reader threads: every job runs once, whoever runs
// it, and a live record gathered concurrently has the shape of one gathered
// in turn.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "counters.h"
#include "reader_threads.h"

namespace {

namespace sc = system_info_counters;

TEST(ReaderThreads, EveryJobRunsOnceForCallersOnManyThreads) {
  // Eight callers at once, more than there are readers, each with a
  // different number of jobs and with or without work of its own.
  constexpr int kCallers = 8;
  constexpr int kCalls = 300;
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kCallers; ++t) {
    callers.emplace_back([t, &wrong] {
      for (int call = 0; call < kCalls; ++call) {
        const std::size_t n = static_cast<std::size_t>((t + call) % 4);  // 0 to 3 jobs
        std::vector<std::atomic<int>> runs(n + 1);
        std::vector<std::function<void()>> jobs;
        for (std::size_t i = 0; i < n; ++i) jobs.push_back([&runs, i] { ++runs[i]; });
        sc::run_concurrently(jobs, [&] { ++runs[n]; });
        for (std::size_t i = 0; i <= n; ++i) {
          if (runs[i].load() != 1) ++wrong;
        }
      }
    });
  }
  for (std::thread& c : callers) c.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(ReaderThreads, AFailingJobIsThrownOnceEveryJobHasReturned) {
  for (int failing : {-1, 0, 1, 2}) {  // -1: the caller's own work fails
    std::atomic<int> finished{0};
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < 3; ++i) {
      jobs.push_back([i, failing, &finished] {
        if (i == failing) throw std::runtime_error("job " + std::to_string(i));
        std::this_thread::yield();
        ++finished;
      });
    }
    auto own = [failing] {
      if (failing == -1) throw std::runtime_error("own");
    };
    try {
      sc::run_concurrently(jobs, own);
      ADD_FAILURE() << "nothing thrown, failing " << failing;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), failing == -1 ? "own" : "job " + std::to_string(failing));
    }
    EXPECT_EQ(finished.load(), failing == -1 ? 3 : 2) << "failing " << failing;
  }
}

// The property names present in a record, depth first, with the number of
// entries of each list and the names of the devices, mounts and interfaces.
template <class T>
void shape(const T& value, std::string& out);

template <class T>
void shape_of_member(const T& member, std::string& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    out += "\"" + member + "\"";
  } else if constexpr (requires { typename T::CountersRecord; }) {
    shape(member, out);
  } else if constexpr (std::is_same_v<T, sc::MemoryCounters>) {
    for (const auto& [name, v] : member.entries) out += name + ",";
  } else if constexpr (requires { member.has_value(); }) {
    if (member) shape_of_member(*member, out);
  } else if constexpr (requires { member.size(); member.begin(); }) {
    out += "[" + std::to_string(member.size()) + ":";
    for (const auto& e : member) shape_of_member(e, out);
    out += "]";
  }
}

template <class T>
void shape(const T& value, std::string& out) {
  out += "{";
  std::apply(
      [&](const auto&... f) {
        auto one = [&](const auto& field) {
          const auto& member = value.*(field.member);
          if constexpr (requires { member.has_value(); }) {
            if (!member) return;
          }
          out += std::string(field.name) + ":";
          // Names that identify an entry; figures change from call to call.
          if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>) {
            if (field.name != "device" && field.name != "mountPoint" && field.name != "fsType") return;
          }
          shape_of_member(member, out);
          out += ",";
        };
        (one(f), ...);
      },
      T::fields());
  out += "}";
}

TEST(Gathering, ConcurrentlyTheLiveRecordHasTheShapeOfOneGatheredInTurn) {
  const platform::Os& os = platform::live_os();
  sc::Groups every = sc::Groups::defaults();
  every.add(sc::Group::processes);
  sc::Groups off_thread;  // only groups the readers take: the caller has none of its own
  off_thread.add(sc::Group::cgroup);
  off_thread.add(sc::Group::network);
  off_thread.add(sc::Group::disks);
  sc::Groups one;
  one.add(sc::Group::filesystems);
  for (sc::Groups groups : {sc::Groups::defaults(), every, off_thread, one}) {
    sc::Counters first = sc::read_counters(os, groups, {}, sc::Gathering::sequential);
    sc::Counters second = sc::read_counters(os, groups, {}, sc::Gathering::concurrent);
    // Every group asked is there, and no other.
    const bool present[] = {
#define SYSTEM_INFO_GROUP_PRESENT(name, Part, job, by_default) first.name.has_value(),
        SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_PRESENT)
#undef SYSTEM_INFO_GROUP_PRESENT
    };
    static_assert(std::size(present) == sc::kGroupCount);
    for (std::size_t g = 0; g < sc::kGroupNames.size(); ++g) {
      EXPECT_EQ(present[g], groups.has(static_cast<sc::Group>(g))) << sc::kGroupNames[g];
    }
    // Processes come and go between two readings: the rest is compared.
    first.processes.reset();
    second.processes.reset();
    std::string in_turn, at_once;
    shape(first, in_turn);
    shape(second, at_once);
    EXPECT_EQ(at_once, in_turn);
  }
}

}  // namespace

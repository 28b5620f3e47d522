// The counters record's tape and layout: what each kind of member puts on
// the tape, and the layout that tells a reader so.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "groups.h"
#include "tape.h"

namespace {

namespace sc = system_info_counters;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Numbers compared with NaN equal to NaN, the tape's mark of an absent one.
void expect_numbers(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(std::isnan(want[i]) ? std::isnan(got[i]) : got[i] == want[i])
        << "number " << i << ": " << got[i] << ", not " << want[i];
  }
}

std::vector<std::string> texts(const sc::Tape& t) {
  std::vector<std::string> out;
  for (const std::string* s : t.strings) out.push_back(s ? *s : "<null>");
  return out;
}

TEST(CountersTape, EveryKindOfMember) {
  const double nan = std::nan("");
  sc::Counters c;
  c.memory = sc::MemoryCounters{{{"MemTotal", 1024.0}, {"HugePages_Total", 0.0}}};
  c.cgroup = std::optional<sc::CgroupCounters>{};  // found no group: null
  sc::NetworkCounters present;
  present.device = "eth0";
  present.up = true;
  present.operState = "up";
  present.carrier = false;
  present.mtu = 1500;
  present.receiveBytes = 7;
  sc::NetworkCounters absent;
  absent.device = "lo";
  c.network = std::vector<sc::NetworkCounters>{present, absent};
  sc::ProcessCounters p;
  p.pid = 42;
  p.maxFds = kInf;
  c.process = p;

  const sc::Tape t = sc::tape_of(c);
  std::vector<double> want = {0,              // cpu: absent
                              1, 2, 1024, 0,  // memory: present, two entries
                              1, 0,           // cgroup: present, and null
                              0, 0,           // filesystems, disks: absent
                              1, 2};          // network: present, two interfaces
  // eth0: up, carrier false, mtu, no speed, the 16 counters.
  auto interface = [&](double up, double carrier, double mtu, double received) {
    for (double v : {up, carrier, mtu, nan, received}) want.push_back(v);
    for (int i = 1; i < 16; ++i) want.push_back(0);
  };
  interface(1, 0, 1500, 7);
  interface(nan, nan, nan, 0);  // lo: no state known, so not "down" either
  want.push_back(0);  // host: absent
  // process: present; pid, no figure of its stat line, no data segment, no
  // threads, no open descriptors, Infinity, no start time, no I/O, no
  // faults, no context switches.
  for (double v : {1.0, 42.0, nan, nan, nan, nan, nan, nan, nan, kInf, nan, nan, nan, nan, nan, nan, nan}) {
    want.push_back(v);
  }
  want.push_back(0);  // processes: absent
  // vmstat, netstat, sockstat, filefd, entropy, conntrack, softnet,
  // udp_queues, arp, pressure: absent
  for (int i = 0; i < 10; ++i) want.push_back(0);
  want.push_back(0);  // failures: none
  for (std::size_t i = 0; i < sc::kGroupCount; ++i) want.push_back(nan);  // durations: no group timed
  expect_numbers(t.numbers, want);
  EXPECT_EQ(texts(t), (std::vector<std::string>{"MemTotal", "HugePages_Total", "eth0", "up",
                                                "<null>", "lo", "<null>", "<null>"}));
}

TEST(CountersTape, TheLayoutNamesEveryFieldInOrder) {
  const std::string layout = sc::layout_of<sc::Counters>();
  // The root: one optional per group, in the record's order.
  EXPECT_TRUE(layout.starts_with("{\"record\":[[\"cpu\",{\"optional\":{\"record\":[[\"cpus\",{\"list\":{\"record\":[[\"cpu\",\"number\"],[\"user\",{\"optional\":\"number\"}],"))
      << layout;
  for (const char* part : {
           "[\"memory\",{\"optional\":\"entries\"}]",
           "[\"cgroup\",{\"optional\":{\"optional\":{\"record\":[[\"version\",\"number\"],[\"path\",\"string\"],",
           "[\"readOnly\",\"boolean\"]",
           "[\"error\",{\"optional\":\"string\"}]",
           "[\"carrier\",{\"optional\":\"boolean\"}]",
           "[\"discardsCompleted\",{\"optional\":\"number\"}]",
           "[\"processes\",{\"optional\":{\"list\":{\"record\":[[\"pid\",\"number\"],[\"ppid\",\"number\"],[\"name\",\"string\"],",
           "[\"up\",{\"optional\":\"boolean\"}]",
           "[\"failures\",{\"list\":{\"record\":[[\"group\",\"string\"],[\"code\",\"string\"],[\"path\",\"string\"]]}}]",
       }) {
    EXPECT_NE(layout.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(layout.ends_with("[\"durations\",{\"record\":[[\"cpu\",{\"optional\":\"number\"}],"
                                "[\"memory\",{\"optional\":\"number\"}],[\"cgroup\",{\"optional\":\"number\"}],"
                                "[\"filesystems\",{\"optional\":\"number\"}],[\"disks\",{\"optional\":\"number\"}],"
                                "[\"network\",{\"optional\":\"number\"}],[\"host\",{\"optional\":\"number\"}],"
                                "[\"process\",{\"optional\":\"number\"}],[\"processes\",{\"optional\":\"number\"}],"
                                "[\"vmstat\",{\"optional\":\"number\"}],[\"netstat\",{\"optional\":\"number\"}],"
                                "[\"sockstat\",{\"optional\":\"number\"}],[\"filefd\",{\"optional\":\"number\"}],"
                                "[\"entropy\",{\"optional\":\"number\"}],[\"conntrack\",{\"optional\":\"number\"}],"
                                "[\"softnet\",{\"optional\":\"number\"}],[\"udp_queues\",{\"optional\":\"number\"}],"
                                "[\"arp\",{\"optional\":\"number\"}],[\"pressure\",{\"optional\":\"number\"}]]}]]}"))
      << layout;
}

}  // namespace

// The counters module's Node-API layer against the fake host: its export
// and layout, its arguments and their errors, the tape it hands over, and
// every Node-API call of a whole record failed in turn.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fake_napi.h"
#include "counters_module.h"
#include "process_os.h"
#include "tape.h"

namespace {

namespace sc = system_info_counters;
using fake::Kind;

// A fixture host with a local file system, two memory lines and no control
// group: every kind of value the record holds (numbers, strings, booleans,
// Infinity, arrays, null, absent properties, the memory group's own keys).
class HostOs : public test::ProcessOs {
 public:
  HostOs() : ProcessOs(test::fixture("counters-host")) {
    files["proc/mounts"] = "/dev/sda1 / ext4 ro,relatime 0 0\n";
    files["proc/meminfo"] = "MemTotal:       16318480 kB\nHugePages_Total:       0\n";
    files["proc/self/limits"] = "Max open files            unlimited            unlimited            files\n";
    getpid_fn = [] { return pid_t{4242}; };
    clock_gettime_fn = [](clockid_t, struct timespec* ts) {
      *ts = {1766300000, 500000000};
      return 0;
    };
    uname_fn = [](struct utsname* u) {
      std::memset(u, 0, sizeof *u);
      std::strcpy(u->sysname, "Linux");
      return 0;
    };
    statvfs_fn = [](const char*, struct statvfs* fs) {
      *fs = {};
      fs->f_frsize = 4096;
      fs->f_blocks = 100;
      return 0;
    };
  }
};

const HostOs& host_os() {
  static const HostOs os;
  return os;
}

napi_value callback(napi_env env, napi_callback_info info) {
  return sc::read_counters_with(env, info, host_os());
}

napi_value array_of(std::vector<napi_value> elements) {
  napi_value a = fake::make(Kind::Array);
  a->elements = std::move(elements);
  return a;
}

napi_value options_with_timeout(napi_value timeout) {
  napi_value o = fake::object();
  o->properties.emplace_back("filesystemTimeout", timeout);
  return o;
}

std::string text_of(napi_value v, const char* property) {
  napi_value p = v ? v->get(property) : nullptr;
  return p ? p->text : "<none>";
}

class CountersModule : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(CountersModule, ExportsReadCountersAndItsLayout) {
  napi_value exports = fake::object();
  EXPECT_EQ(sc::register_module(fake::env(), exports), exports);
  EXPECT_EQ(exports->keys(), (std::vector<std::string>{"readCounters", "layout", "defaultGroups", "waitingGroups", "optionNames"}));
  EXPECT_EQ(exports->get("readCounters")->text, "readCounters");
  EXPECT_EQ(exports->get("layout")->text, sc::counters_layout());
  // Every group but the process table, in the rows' order.
  std::vector<std::string> defaults;
  for (const auto& e : exports->get("defaultGroups")->elements) defaults.push_back(e->text);
  std::vector<std::string> expected(sc::kGroupNames.begin(), sc::kGroupNames.end());
  expected.erase(std::find(expected.begin(), expected.end(), "processes"));
  EXPECT_EQ(defaults, expected);
  // Only the mounts' statvfs wait for a deadline.
  ASSERT_EQ(exports->get("waitingGroups")->elements.size(), 1u);
  EXPECT_EQ(exports->get("waitingGroups")->elements[0]->text, "filesystems");

  // A property that cannot be made is left off, its Error thrown, and the
  // others are still set.
  for (auto [failing, missing] : {std::pair{"napi_create_function", "readCounters"},
                                  std::pair{"napi_create_string_utf8", "layout"}}) {
    SCOPED_TRACE(failing);
    fake::reset();
    fake::fail(failing, 1, napi_generic_failure);
    exports = fake::object();
    sc::register_module(fake::env(), exports);
    std::vector<std::string> keys = exports->keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), missing), 0);
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_NE(fake::host().pending, nullptr);
  }
}

// What a call hands over, against the tape of the record read directly.
void expect_tape_of(napi_value pair, const sc::Counters& counters) {
  ASSERT_NE(pair, nullptr);
  ASSERT_EQ(pair->kind, Kind::Array);
  ASSERT_EQ(pair->elements.size(), 2u);
  const sc::Tape expected = sc::tape_of(counters);
  napi_value numbers = pair->elements[0];
  ASSERT_EQ(numbers->kind, Kind::Float64Array);
  ASSERT_EQ(numbers->doubles.size(), expected.numbers.size());
  // The tape ends in the durations of the groups, one per group, which
  // differ from one reading to the next: those are compared as present or
  // absent only.
  const std::size_t timed = expected.numbers.size() - sc::kGroupNames.size();
  for (std::size_t i = 0; i < expected.numbers.size(); ++i) {
    const double want = expected.numbers[i];
    const double got = numbers->doubles[i];
    if (i >= timed) {
      EXPECT_EQ(std::isnan(got), std::isnan(want)) << "duration " << i - timed;
      continue;
    }
    EXPECT_TRUE(std::isnan(want) ? std::isnan(got) : got == want)
        << "number " << i << ": " << got << ", not " << want;
  }
  napi_value texts = pair->elements[1];
  ASSERT_EQ(texts->elements.size(), expected.strings.size());
  for (std::size_t i = 0; i < expected.strings.size(); ++i) {
    SCOPED_TRACE("text " + std::to_string(i));
    if (expected.strings[i] == nullptr) {
      EXPECT_EQ(texts->elements[i]->kind, Kind::Null);
    } else {
      EXPECT_EQ(texts->elements[i]->kind, Kind::String);
      EXPECT_EQ(texts->elements[i]->text, *expected.strings[i]);
    }
  }
}

TEST_F(CountersModule, HandsOverTheTapeOfTheGroupsAsked) {
  // Arguments are made after each reset, which empties the arena.
  using Args = std::function<std::vector<napi_value>()>;
  using G = sc::Group;
  struct Case {
    const char* what;
    Args arguments;
    std::vector<G> groups;  // empty: the defaults
  };
  const Case cases[] = {
      {"no argument", [] { return std::vector<napi_value>{}; }, {}},
      {"undefined, options", [] { return std::vector<napi_value>{fake::make(Kind::Undefined), fake::object()}; }, {}},
      {"two, backwards, one twice",
       [] { return std::vector<napi_value>{array_of({fake::string("host"), fake::string("disks"), fake::string("host")})}; },
       {G::disks, G::host}},
      {"the process table", [] { return std::vector<napi_value>{array_of({fake::string("processes")})}; }, {G::processes}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::reset();
    sc::Groups groups = sc::Groups::defaults();
    if (!c.groups.empty()) {
      groups = sc::Groups{};
      for (G g : c.groups) groups.add(g);
    }
    expect_tape_of(fake::call(callback, c.arguments()), sc::read_counters(host_os(), groups, sc::Options{}));
  }
  // No group: one absent flag per group, no failure, no duration, and no
  // text.
  fake::reset();
  napi_value none = fake::call(callback, {array_of({})});
  ASSERT_NE(none, nullptr);
  const std::vector<double>& numbers = none->elements.at(0)->doubles;
  ASSERT_EQ(numbers.size(), 2 * sc::kGroupNames.size() + 1);
  for (std::size_t i = 0; i <= sc::kGroupNames.size(); ++i) EXPECT_EQ(numbers[i], 0.0) << i;
  for (std::size_t i = sc::kGroupNames.size() + 1; i < numbers.size(); ++i) {
    EXPECT_TRUE(std::isnan(numbers[i])) << i;
  }
  EXPECT_TRUE(none->elements.at(1)->elements.empty());
}

TEST_F(CountersModule, ArgumentErrors) {
  using Args = std::function<std::vector<napi_value>()>;
  struct Case {
    const char* what;
    Args arguments;
    const char* name;
    const char* code;
    std::string message;
  };
  const std::string groups =
      "cpu, memory, cgroup, filesystems, disks, network, host, process, processes, vmstat, netstat, "
      "sockstat, filefd, entropy, conntrack, softnet, udp_queues, arp, pressure";
  const Case cases[] = {
      {"a name that is no group", [] { return std::vector<napi_value>{array_of({fake::string("cpu"), fake::string("disk")})}; },
       "TypeError", "ERR_INVALID_ARG_VALUE",
       "readCounters: \"disk\" is not a group; the groups are " + groups},
      {"a name of another case", [] { return std::vector<napi_value>{array_of({fake::string("CPU")})}; }, "TypeError",
       "ERR_INVALID_ARG_VALUE", "readCounters: \"CPU\" is not a group; the groups are " + groups},
      {"a long name is cut",
       [] { return std::vector<napi_value>{array_of({fake::string(std::string(100, 'x'))})}; }, "TypeError", "ERR_INVALID_ARG_VALUE",
       "readCounters: \"" + std::string(63, 'x') + "...\" is not a group; the groups are " + groups},
      {"a number among the names", [] { return std::vector<napi_value>{array_of({fake::number(1)})}; }, "TypeError",
       "ERR_INVALID_ARG_VALUE",
       "readCounters: a value of type Number is not a group; the groups are " + groups},
      {"one name, not an array", [] { return std::vector<napi_value>{fake::string("cpu")}; }, "TypeError", "ERR_INVALID_ARG_TYPE",
       "readCounters: groups must be an array of group names (" + groups + ")"},
      {"null groups", [] { return std::vector<napi_value>{fake::make(Kind::Null)}; }, "TypeError", "ERR_INVALID_ARG_TYPE",
       "readCounters: groups must be an array of group names (" + groups + ")"},
      {"options a number", [] { return std::vector<napi_value>{fake::make(Kind::Undefined), fake::number(5)}; }, "TypeError",
       "ERR_INVALID_ARG_TYPE", "readCounters: options must be an object"},
      {"timeout a string", [] { return std::vector<napi_value>{fake::make(Kind::Undefined), options_with_timeout(fake::string("5"))}; },
       "TypeError", "ERR_INVALID_ARG_TYPE",
       "readCounters: options.filesystemTimeout must be a number of milliseconds"},
      {"negative timeout", [] { return std::vector<napi_value>{fake::make(Kind::Undefined), options_with_timeout(fake::number(-1))}; },
       "RangeError", "ERR_OUT_OF_RANGE",
       "readCounters: options.filesystemTimeout must be from 0 to 2147483647 milliseconds"},
      {"NaN timeout", [] { return std::vector<napi_value>{fake::make(Kind::Undefined), options_with_timeout(fake::number(NAN))}; },
       "RangeError", "ERR_OUT_OF_RANGE",
       "readCounters: options.filesystemTimeout must be from 0 to 2147483647 milliseconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::reset();
    EXPECT_EQ(fake::call(callback, c.arguments()), nullptr);
    napi_value error = fake::host().pending;
    EXPECT_EQ(text_of(error, "name"), c.name);
    EXPECT_EQ(text_of(error, "code"), c.code);
    EXPECT_EQ(text_of(error, "message"), c.message);
    // Nothing is read or built after a bad argument.
    EXPECT_EQ(fake::count("napi_create_arraybuffer"), 0);
  }
  // A timeout of 0 asks no network file system and is no error.
  fake::reset();
  EXPECT_NE(fake::call(callback, {fake::make(Kind::Undefined), options_with_timeout(fake::number(0))}),
            nullptr);
}

// E3 of the nine: what the layer calls to throw a new Error.
const std::vector<std::string> kThrow = {"napi_is_exception_pending", "napi_create_string_utf8",
                                         "napi_create_string_utf8", "napi_create_error",
                                         "napi_throw"};

// The message a failed call's Error carries, by the call.
std::string reason_prefix(const std::string& function) {
  static const std::map<std::string, std::string> kReasons = {
      {"napi_get_cb_info", "Failed to initialize napi function call."},
      {"napi_typeof", "Failed to read the "},
      {"napi_is_array", "Failed to read the groups"},
      {"napi_get_array_length", "Failed to read the groups"},
      {"napi_get_element", "Failed to read the groups"},
      {"napi_get_value_string_utf8", "Failed to read the groups"},
      {"napi_get_named_property", "Failed to read the options"},
      {"napi_get_value_double", "Failed to read the options"},
      {"napi_create_arraybuffer", "Failed to create the counters' numbers"},
      {"napi_create_typedarray", "Failed to create the counters' numbers"},
      {"napi_create_array_with_length", "Failed to create napi Array"},
      {"napi_get_null", "Failed to convert null into a JavaScript value"},
      {"napi_create_string_utf8", "Failed to convert string into a JavaScript value"},
      {"napi_set_element", "Failed to set "},
  };
  auto it = kReasons.find(function);
  return it == kReasons.end() ? "<no rule for " + function + ">" : it->second;
}

TEST_F(CountersModule, EveryNodeApiCallOfAWholeRecordFailsAlone) {
  // Made after each reset, which empties the arena.
  auto arguments = [] {
    return std::vector<napi_value>{
        array_of({fake::string("cpu"), fake::string("memory"), fake::string("cgroup"),
                  fake::string("filesystems"), fake::string("disks"), fake::string("network"),
                  fake::string("host"), fake::string("process")}),
        options_with_timeout(fake::number(50))};
  };
  ASSERT_NE(fake::call(callback, arguments()), nullptr);
  const std::vector<std::string> log = fake::host().calls;
  std::map<std::string, int> seen;
  for (std::size_t i = 0; i < log.size(); ++i) {
    int nth = ++seen[log[i]];
    SCOPED_TRACE(log[i] + " #" + std::to_string(nth));
    fake::reset();
    fake::fail(log[i], nth, napi_generic_failure);
    EXPECT_EQ(fake::call(callback, arguments()), nullptr);
    napi_value error = fake::host().pending;
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(text_of(error, "message").starts_with(reason_prefix(log[i])))
        << text_of(error, "message");
    EXPECT_EQ(text_of(error, "code"), "GenericFailure");
    // Up to the failing call the clean run's calls; then only the throw,
    // except that a failed argument read asks the value's type for nothing
    // more than the clean run did.
    std::vector<std::string> calls(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    calls.insert(calls.end(), kThrow.begin(), kThrow.end());
    EXPECT_EQ(fake::host().calls, calls);
  }
  EXPECT_GT(log.size(), 50u);

  // A pending exception already there is left as it is.
  fake::reset();
  fake::fail(log.back(), seen[log.back()], napi_pending_exception);
  EXPECT_EQ(fake::call(callback, arguments()), nullptr);
  EXPECT_EQ(fake::count("napi_create_error"), 0);
}

}  // namespace

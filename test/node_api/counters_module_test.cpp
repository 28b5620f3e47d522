// The counters module's Node-API layer against the fake host: its one
// export, its arguments and their errors, and every Node-API call of a
// whole record failed in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "fake_napi.h"
#include "counters_module.h"
#include "process_os.h"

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

TEST_F(CountersModule, ExportsReadCountersAlone) {
  napi_value exports = fake::object();
  EXPECT_EQ(sc::register_module(fake::env(), exports), exports);
  EXPECT_EQ(exports->keys(), std::vector<std::string>{"readCounters"});
  EXPECT_EQ(exports->get("readCounters")->text, "readCounters");

  fake::reset();
  fake::fail("napi_create_function", 1, napi_generic_failure);
  exports = fake::object();
  sc::register_module(fake::env(), exports);
  EXPECT_TRUE(exports->keys().empty());
  EXPECT_EQ(text_of(fake::host().pending, "message"), "Failed to register function `read_counters`");
}

TEST_F(CountersModule, GroupsComeInRecordOrderWhateverTheOrderAsked) {
  // Arguments are made after each reset, which empties the arena.
  using Args = std::function<std::vector<napi_value>()>;
  struct Case {
    const char* what;
    Args arguments;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"no argument", [] { return std::vector<napi_value>{}; }, {"cpu", "memory", "cgroup", "filesystems", "disks", "network", "host", "process"}},
      {"undefined, options", [] { return std::vector<napi_value>{fake::make(Kind::Undefined), fake::object()}; },
       {"cpu", "memory", "cgroup", "filesystems", "disks", "network", "host", "process"}},
      {"two, backwards, one twice",
       [] { return std::vector<napi_value>{array_of({fake::string("host"), fake::string("disks"), fake::string("host")})}; },
       {"disks", "host"}},
      {"the process table", [] { return std::vector<napi_value>{array_of({fake::string("processes")})}; }, {"processes"}},
      {"none", [] { return std::vector<napi_value>{array_of({})}; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::reset();
    napi_value record = fake::call(callback, c.arguments());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->keys(), c.keys);
  }
}

TEST_F(CountersModule, ValuesOfEveryKind) {
  napi_value record = fake::call(callback, {});
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->get("cgroup")->kind, Kind::Null);
  napi_value memory = record->get("memory");
  EXPECT_EQ(memory->keys(), (std::vector<std::string>{"MemTotal", "HugePages_Total"}));
  EXPECT_EQ(memory->get("MemTotal")->number, 16318480.0 * 1024);
  napi_value fs = record->get("filesystems")->elements.at(0);
  EXPECT_EQ(fs->get("readOnly")->kind, Kind::Boolean);
  EXPECT_EQ(fs->get("readOnly")->number, 1);
  EXPECT_EQ(fs->get("sizeBytes")->number, 409600);
  EXPECT_EQ(fs->get("error"), nullptr);
  napi_value process = record->get("process");
  EXPECT_EQ(process->get("maxFds")->number, std::numeric_limits<double>::infinity());
  EXPECT_EQ(process->get("pid")->number, 4242);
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
  const std::string groups = "cpu, memory, cgroup, filesystems, disks, network, host, process, processes";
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
    EXPECT_EQ(fake::count("napi_create_object"), 0);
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
      {"napi_create_object", "Failed to create napi Object"},
      {"napi_create_array_with_length", "Failed to create napi Array"},
      {"napi_create_double", "Failed to convert double into a JavaScript value"},
      {"napi_get_boolean", "Failed to convert boolean into a JavaScript value"},
      {"napi_get_null", "Failed to convert null into a JavaScript value"},
      {"napi_create_string_utf8", "Failed to convert string into a JavaScript value"},
      {"napi_define_properties", "Failed to define the properties of a record"},
      {"napi_set_element", "Failed to set element with index `"},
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
  EXPECT_GT(log.size(), 200u);

  // A pending exception already there is left as it is.
  fake::reset();
  fake::fail(log.back(), seen[log.back()], napi_pending_exception);
  EXPECT_EQ(fake::call(callback, arguments()), nullptr);
  EXPECT_EQ(fake::count("napi_create_error"), 0);
}

}  // namespace

// Every Node-API call of every export, failed in turn.
//
// Each export's frame runs here on a record its facet built from a fixture
// tree and a fake seam (the frame's facet answers that record). A clean call
// gives the JavaScript value and the log of Node-API calls. From the value
// alone the conversion rules say which call made each part of it and what
// its failure reads; the log must be exactly those calls. Then each call in
// turn is made to fail: the frame must return NULL, throw the Error of that
// call's rule (its message, and the status name as its code), and build
// nothing after the failing call.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exports.h"
#include "fake_napi.h"
#include "frame.h"
#include "ifaddrs_list.h"
#include "process_os.h"
#include "timed_os.h"
#include "types.h"

namespace {

namespace core = system_info_core;
namespace types = system_info_node::types;
using fake::Kind;

// The facet of a frame under test: it answers the record the test chose.
template <class Js>
struct Chosen {
  static inline types::source_t<Js> record{};
  static types::source_t<Js> facet() { return record; }
  static types::source_t<Js> facet_of(std::uint32_t) { return record; }
};

// ---- records made by the facets from fixtures and fake seams -------------

core::cpu::CpuInfo cpu_record() {
  test::TimedOs os(test::fixture("x86-desktop"));
  os.set_affinity(8);
  return core::cpu::CpuInfo::default_(os);
}

core::gpu::GpuInfo nvml_record() {
  return core::gpu::GpuInfo::from_nvml(
      {"Example GPU", std::uint64_t{8} << 30, std::uint64_t{3} << 30, std::uint64_t{5} << 30, 35});
}

// No NVML and no PCI listing: no adapter.
std::optional<core::gpu::GpuInfo> no_gpu_record() {
  test::FakeOs os;
  os.run_program_fn = [](std::string_view, std::span<const std::string_view>) {
    return std::optional<platform::ProgramRun>{};
  };
  return core::gpu::GpuInfo::new_(os);
}

core::host::HostInfo host_record() {
  test::FakeOs os(test::fixture("ubuntu-22.04"));
  os.sysconf_fn = [](int) { return 64L; };
  os.gethostname_fn = [](char* name, std::size_t len) {
    std::snprintf(name, len, "build-box");
    return 0;
  };
  os.uname_fn = [](struct utsname* u) {
    std::strcpy(u->machine, "x86_64");
    return 0;
  };
  return core::host::HostInfo::default_(os);
}

core::disk::DiskInfo disk_record() {
  test::FakeOs os(test::fixture("thread-moved-bytes"));
  os.files["proc/mounts"] = "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /data xfs rw 0 0\n";
  os.statvfs_fn = [](const char*, struct statvfs* fs) {
    *fs = {};
    fs->f_frsize = 4096;
    fs->f_blocks = 1u << 25;
    fs->f_bavail = 1u << 23;
    return 0;
  };
  return core::disk::DiskInfo::default_(os);
}

core::memory::MemoryInfo memory_record() {
  test::FakeOs os(test::fixture("meminfo-old-kernel"));  // with swap
  return core::memory::MemoryInfo::default_(os);
}

// The two interfaces of the fixture tree, each with addresses and a MAC.
template <class Facet>
auto network_record(Facet facet) {
  test::TimedOs os(test::fixture("network-ethernet-and-loopback"));
  test::IfaddrsAnswers answers;
  test::IfaddrsList list;
  list.ip("eth0", "192.168.1.20", "255.255.255.0")
      .ip("eth0", "2001:db8::7", "ffff:ffff:ffff:ffff::")
      .packet("eth0", {0x0a, 0, 0x27, 0, 0, 1}, 2)
      .ip("lo", "127.0.0.1", "255.0.0.0")
      .packet("lo", {}, 1);
  answers.lists = {list};
  answers.install(os);
  return facet(os);
}

core::process::ProcessInfo process_record(std::uint32_t pid) {
  test::ProcessOs os(test::fixture("processes-and-threads"));
  return core::process::ProcessInfo::new_(os, pid);
}

// ---- what the conversion rules say of a value ----------------------------

struct Step {
  std::string function;
  std::string reason;  // the message of the Error its failure throws
  // Calls the frame still makes after this one fails, before it throws.
  std::vector<std::string> then;
};

// The calls that make `value`, in order, by rules V1 to V9. Whether a Number
// came from napi_create_uint32 or napi_create_double is read from the clean
// log (`log`, at the step being written); of the records, only the netmask
// is an 8-bit integer.
class Rules {
 public:
  explicit Rules(const std::vector<std::string>& log) : log_(log) {}

  void argument() {
    add("napi_get_cb_info", "Failed to initialize napi function call.");
    add("napi_get_value_uint32", "Failed to convert napi value Number into an unsigned 32-bit integer");
    steps.back().then = {"napi_typeof"};
  }

  void value(napi_value v, const std::string& property) {
    switch (v->kind) {
      case Kind::Object:
        add("napi_create_object", "Failed to create napi Object");
        for (const auto& [name, inner] : v->properties) {
          value(inner, name);
          add("napi_create_string_utf8", "Failed to create property key with `" + name + "`");
          add("napi_set_property", "Failed to set property with field `" + name + "`");
        }
        break;
      case Kind::Array:
        add("napi_create_array_with_length", "Failed to create napi Array");
        for (std::size_t i = 0; i < v->elements.size(); ++i) {
          value(v->elements[i], property);
          add("napi_set_element", "Failed to set element with index `" + std::to_string(i) + "`");
        }
        break;
      case Kind::Number:
        if (steps.size() < log_.size() && log_[steps.size()] == "napi_create_double") {
          add("napi_create_double", converting("double"));
        } else {
          add("napi_create_uint32", converting(property == "netmask" ? "unsigned 8-bit integer"
                                                                     : "unsigned 32-bit integer"));
        }
        break;
      case Kind::String:
        add("napi_create_string_utf8", converting("string"));
        break;
      case Kind::Date:
        add("napi_create_date", converting("date-time"));
        break;
      case Kind::Null:
        add("napi_get_null", converting("null"));
        break;
      default:
        ADD_FAILURE() << "property `" << property << "` holds a value no rule makes";
    }
  }

  std::vector<Step> steps;

 private:
  static std::string converting(const char* kind) {
    return std::string("Failed to convert ") + kind + " into a JavaScript value";
  }
  void add(std::string function, std::string reason) {
    steps.push_back({std::move(function), std::move(reason), {}});
  }

  const std::vector<std::string>& log_;
};

// E3: what a frame calls to throw a new Error.
const std::vector<std::string> kThrow = {"napi_is_exception_pending", "napi_create_string_utf8",
                                         "napi_create_string_utf8", "napi_create_error",
                                         "napi_throw"};

// The failing statuses, taken in turn, with the names the Error's code has.
struct Status {
  napi_status status;
  const char* name;
};
constexpr Status kStatuses[] = {
    {napi_generic_failure, "GenericFailure"}, {napi_invalid_arg, "InvalidArg"},
    {napi_string_expected, "StringExpected"}, {napi_object_expected, "ObjectExpected"},
    {napi_date_expected, "DateExpected"},     {napi_would_deadlock, "WouldDeadlock"},
    {napi_no_external_buffers_allowed, "NoExternalBuffersAllowed"},
    {static_cast<napi_status>(23), "Unknown"},  // no status Node-API names
};

struct Export {
  const char* name;
  napi_callback frame;  // the export's frame, over the chosen record
  std::function<void()> choose;
  bool takes_pid = false;
};

napi_callback export_callback(std::string_view name) {
  for (const auto& e : system_info_node::exports()) {
    if (e.js_name == name) return e.callback;
  }
  return nullptr;
}

std::vector<Export> exports_under_test() {
  using system_info_node::frame_f1;
  using system_info_node::frame_f2;
  using system_info_node::frame_f3;
  using Gpu = std::optional<types::GpuInfo>;
  using Networks = std::vector<types::NetworkInfo>;
  return {
      {"getCpuInfo", frame_f1<types::CpuInfo, Chosen<types::CpuInfo>::facet>,
       [] { Chosen<types::CpuInfo>::record = cpu_record(); }},
      {"getGpuInfo", frame_f1<Gpu, Chosen<Gpu>::facet>, [] { Chosen<Gpu>::record = nvml_record(); }},
      {"getGpuInfo (no adapter)", frame_f1<Gpu, Chosen<Gpu>::facet>,
       [] { Chosen<Gpu>::record = no_gpu_record(); }},
      {"getHostInfo", frame_f1<types::HostInfo, Chosen<types::HostInfo>::facet>,
       [] { Chosen<types::HostInfo>::record = host_record(); }},
      {"getDiskInfo", frame_f1<types::DiskInfo, Chosen<types::DiskInfo>::facet>,
       [] { Chosen<types::DiskInfo>::record = disk_record(); }},
      {"getMemoryInfo", frame_f1<types::MemoryInfo, Chosen<types::MemoryInfo>::facet>,
       [] { Chosen<types::MemoryInfo>::record = memory_record(); }},
      {"getNetworkInfo", frame_f1<Networks, Chosen<Networks>::facet>,
       [] {
         Chosen<Networks>::record =
             network_record([](const platform::Os& os) { return core::network::NetworkInfo::all(os); });
       }},
      {"getProcessInfo", frame_f2<types::ProcessInfo, Chosen<types::ProcessInfo>::facet_of>,
       [] { Chosen<types::ProcessInfo>::record = process_record(1); }, true},
      {"getCurrentNetwork", frame_f1<types::NetworkInfo, Chosen<types::NetworkInfo>::facet>,
       [] {
         Chosen<types::NetworkInfo>::record = network_record(
             [](const platform::Os& os) { return core::network::NetworkInfo::default_(os); });
       }},
      {"getCurrentProcessInfo", frame_f3<types::ProcessInfo, Chosen<types::ProcessInfo>::facet_of>,
       [] { Chosen<types::ProcessInfo>::record = process_record(200); }},
  };
}

std::string text_of(napi_value error, const char* property) {
  napi_value v = error ? error->get(property) : nullptr;
  return v ? v->text : "<none>";
}

// How many times `function` occurs in steps[0..i].
int occurrence(const std::vector<Step>& steps, std::size_t i) {
  int n = 0;
  for (std::size_t k = 0; k <= i; ++k) n += steps[k].function == steps[i].function;
  return n;
}

class FaultInjection : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
  static void TearDownTestSuite() {
    for (const auto& [name, n] : points_) std::printf("%-24s %3d failure points\n", name.c_str(), n);
  }
  static inline std::map<std::string, int> points_;
};

TEST_F(FaultInjection, EveryCallOfEveryExportFailsAloneWithTheErrorOfItsRule) {
  const napi_callback get_process_info = export_callback("getProcessInfo");
  ASSERT_NE(get_process_info, nullptr);
  std::size_t status_turn = 0;

  for (const Export& e : exports_under_test()) {
    SCOPED_TRACE(e.name);
    e.choose();
    auto arguments = [&] {
      return e.takes_pid ? std::vector<napi_value>{fake::number(1)} : std::vector<napi_value>{};
    };

    fake::reset();
    napi_value clean = fake::call(e.frame, arguments());
    ASSERT_NE(clean, nullptr);
    ASSERT_EQ(fake::host().pending, nullptr);
    const std::vector<std::string> log = fake::host().calls;
    Rules rules(log);
    if (e.takes_pid) rules.argument();
    rules.value(clean, "");
    std::vector<std::string> named;
    for (const Step& s : rules.steps) named.push_back(s.function);
    // Every call of the clean run is one the rules name, in their order.
    ASSERT_EQ(log, named);

    for (std::size_t i = 0; i < rules.steps.size(); ++i) {
      const Step& step = rules.steps[i];
      const Status& status = kStatuses[status_turn++ % std::size(kStatuses)];
      SCOPED_TRACE(step.function + " #" + std::to_string(occurrence(rules.steps, i)));
      fake::reset();
      fake::fail(step.function, occurrence(rules.steps, i), status.status);
      // The argument is read before the facet is called: there the export's
      // own callback runs.
      bool argument_step = e.takes_pid && i < 2;
      napi_value result = fake::call(argument_step ? get_process_info : e.frame, arguments());

      EXPECT_EQ(result, nullptr);
      napi_value error = fake::host().pending;
      EXPECT_NE(error, nullptr);
      if (!error) continue;
      EXPECT_EQ(error->keys(), (std::vector<std::string>{"message", "code"}));
      EXPECT_EQ(text_of(error, "message"), step.reason);
      EXPECT_EQ(text_of(error, "code"), status.name);
      // The calls up to the failing one are the clean run's; after it, only
      // what the frame still must call, and the throw.
      std::vector<std::string> calls(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      calls.insert(calls.end(), step.then.begin(), step.then.end());
      calls.insert(calls.end(), kThrow.begin(), kThrow.end());
      EXPECT_EQ(fake::host().calls, calls);
    }
    points_[e.name] = static_cast<int>(rules.steps.size());

    // E1: a failure whose status says an exception is already pending
    // throws nothing more.
    fake::reset();
    fake::fail(log.back(), 1, napi_pending_exception);
    EXPECT_EQ(fake::call(e.frame, arguments()), nullptr);
    EXPECT_EQ(fake::host().pending, nullptr);
    EXPECT_EQ(fake::count("napi_create_error"), 0);
  }

  // The argument path's last call: napi_typeof, reached when the argument
  // is no Number, fails with its own status and an empty message.
  fake::reset();
  fake::fail("napi_typeof", 1, napi_generic_failure);
  EXPECT_EQ(fake::call(get_process_info, {fake::string("7")}), nullptr);
  EXPECT_EQ(text_of(fake::host().pending, "message"), "");
  EXPECT_EQ(text_of(fake::host().pending, "code"), "GenericFailure");
  std::vector<std::string> calls = {"napi_get_cb_info", "napi_get_value_uint32", "napi_typeof"};
  calls.insert(calls.end(), kThrow.begin(), kThrow.end());
  EXPECT_EQ(fake::host().calls, calls);
  ++points_["getProcessInfo"];
}

}  // namespace

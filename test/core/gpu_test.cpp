/*
 * Checks how a graphics adapter is described, from the two raw sources up to the facet built on
 * them. Listing text goes straight into the parser, then the lspci reader is driven through a
 * scripted program run and through a fake script found on PATH. The NVML tests load a fake library
 * that takes its scenario and log path from environment variables, so a FakeNvml has to exist
 * before the reader runs and until its log is read. The facet tests join both sources: NVML
 * answers first, and lspci is consulted when NVML cannot describe the device.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fake_os.h"
#include "platform/lspci.h"
#include "platform/nvml.h"
#include "scoped_env.h"
#include "system_info_core/gpu.h"

namespace {

using platform::DisplayAdapter;
using platform::NvmlDevice;
using system_info_core::gpu::GpuInfo;

// ---- the lspci -v listing ------------------------------------------------

constexpr const char* kHostBridge =
    "00:00.0 Host bridge: Intel Corporation 440FX - 82441FX PMC [Natoma] (rev 02)\n"
    "\tSubsystem: Red Hat, Inc. Qemu virtual machine\n"
    "\tFlags: fast devsel\n"
    "\tMemory: 999M\n";

// Each block brings its own final line feed, so the one added between blocks makes the blank line
// at which the parser splits. {"a\n", "b\n"} gives "a\n\nb\n"; nothing is put before the first
// block.
std::string listing(std::initializer_list<std::string> blocks) {
  std::string text;
  for (const std::string& block : blocks) {
    if (!text.empty()) text += "\n";
    text += block;
  }
  return text;
}

// An empty `model` and an empty `memory` mean different things: without a model no adapter may be
// found at all, while a model without memory is an adapter found without a usable size.
struct ParseCase {
  const char* what;
  std::string output;
  std::optional<std::string> model;  // nothing: no adapter
  std::optional<float> memory;
};

// One line of the block is chosen for the memory size and later ones are not tried: after the bar
// line, "Memory: 512M" is ignored. Within the chosen line, a word must end in M or MB right after
// its number, so "256M," is passed over for its comma and "512 MB" gives nothing.
TEST(ParseLspciAdapters, BlocksModelAndMemoryLineOfTheFirst) {
  const std::string vga = "00:02.0 VGA compatible controller: Example Graphics Adapter (rev 06)\n";
  // The model is the third piece of the block's first line when cut at ':'. "00:02.0 VGA
  // compatible controller: Example" gives "00", "02.0 VGA compatible controller" and "Example".
  // With a PCI domain in front, the pieces shift by one and the third is "02.0 VGA compatible
  // controller". With fewer than three pieces the model is "Unknown GPU", whereas a third piece of
  // white space gives an empty model.
  const ParseCase cases[] = {
      {"the adapter after another device",
       listing({kHostBridge, vga + "\tSubsystem: Example\n\tFlags: fast devsel\n"}),
       "Example Graphics Adapter (rev 06)", std::nullopt},
      {"the PCI domain shown: the third piece",
       "0000:00:02.0 VGA compatible controller: Example Graphics Adapter\n",
       "02.0 VGA compatible controller", std::nullopt},
      {"the PCI domain shown, bus 01", "0000:01:00.0 VGA compatible controller: Example\n",
       "00.0 VGA compatible controller", std::nullopt},
      {"the third piece ends at a third ':'", "00:02.0 VGA compatible controller: Vendor: Model\n",
       "Vendor", std::nullopt},
      {"a single ':'", "00.02 VGA compatible controller: Example\n", "Unknown GPU", std::nullopt},
      {"Unicode white space trimmed", "00:02.0 VGA: \xc2\xa0 Adapter\xe3\x80\x80\t\n",
       "Adapter", std::nullopt},
      {"a piece of white space only", "00:02.0 VGA: \xe2\x80\x83 \n", "", std::nullopt},
      {"a bar with its size is the memory line, and ends in ']'",
       vga + "\tMemory at e0000000 (64-bit, prefetchable) [size=256M]\n\tMemory: 512M\n",
       "Example Graphics Adapter (rev 06)", std::nullopt},
      {"Memory: 256M", vga + "\tFlags: bus master\n\tMemory: 256M\n",
       "Example Graphics Adapter (rev 06)", 256.0f},
      {"Memory size 1.5M", vga + "\tMemory size 1.5M\n", "Example Graphics Adapter (rev 06)", 1.5f},
      {"Memory: 8192MB", vga + "\tMemory: 8192MB\n", "Example Graphics Adapter (rev 06)", 8192.0f},
      {"the first word ending in M: a comma ends the one before",
       vga + "\tMemory: 256M, 512M\n", "Example Graphics Adapter (rev 06)", 512.0f},
      {"a lone MB has no number", vga + "\tMemory 512 MB\n", "Example Graphics Adapter (rev 06)",
       std::nullopt},
      {"no upper-case M: not the memory line", vga + "\tmemory 64m\n\tMemory: 128M\n",
       "Example Graphics Adapter (rev 06)", 128.0f},
      {"words split at Unicode white space", vga + "\tMemory:\xe2\x80\x83" "64M\n",
       "Example Graphics Adapter (rev 06)", 64.0f},
      {"memory of another block is not the adapter's", listing({kHostBridge, vga}),
       "Example Graphics Adapter (rev 06)", std::nullopt},
      {"a 3D controller listed first",
       listing({"01:00.0 3D controller: Example Compute Card\n", vga}), "Example Compute Card",
       std::nullopt},
      {"two VGA adapters: the first",
       listing({vga, "00:03.0 VGA compatible controller: Second Adapter\n"}),
       "Example Graphics Adapter (rev 06)", std::nullopt},
      {"vga in any case, anywhere in the block",
       listing({kHostBridge, "00:05.0 Display controller: Example\n\tSubsystem: Example Vga Board\n"}),
       "Example", std::nullopt},
      {"invalid UTF-8 replaced", "00:02.0 VGA compatible controller: Adapter \xff\xfe\n",
       "Adapter \xef\xbf\xbd\xef\xbf\xbd", std::nullopt},
      {"CRLF lines", "00:02.0 VGA compatible controller: Adapter\r\n\tMemory: 256M\r\n",
       "Adapter", 256.0f},
      // Blocks are split at two line feeds only, so a CRLF listing is one
      // block, named by its first line.
      {"CRLF blocks are not split",
       "00:00.0 Host bridge: Bridge\r\n\r\n00:02.0 VGA compatible controller: Adapter\r\n",
       "Bridge", std::nullopt},
      // Every "\n\n" splits: after three line feeds a block begins with an
      // empty line.
      {"a block beginning with a line feed", listing({kHostBridge, "\n" + vga}), "Unknown GPU",
       std::nullopt},
      {"no display adapter", listing({kHostBridge, "00:03.0 Ethernet controller: Example\n"}),
       std::nullopt, std::nullopt},
      {"empty output", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DisplayAdapter> adapters = platform::parse_lspci_adapters(c.output);
    std::optional<DisplayAdapter> got;
    // The table describes the first adapter alone, so a listing with two display blocks still
    // compares with a single row.
    if (!adapters.empty()) got = adapters.front();
    ASSERT_EQ(got.has_value(), c.model.has_value());
    if (!got) continue;
    EXPECT_EQ(got->model, *c.model);
    EXPECT_EQ(got->memory, c.memory);
  }
}

TEST(ParseLspciAdapters, EveryDisplayBlockInOrder) {
  // Five blocks go in and three come out, since the host bridge and the Ethernet controller are
  // dropped. Sizes must stay with their own block: the third adapter has none and must not inherit
  // the 8192 before it.
  std::vector<DisplayAdapter> adapters = platform::parse_lspci_adapters(listing(
      {kHostBridge, "00:02.0 VGA compatible controller: First\n\tMemory: 64M\n",
       "00:03.0 Ethernet controller: Example\n", "01:00.0 3D controller: Second\n\tMemory: 8192MB\n",
       "02:00.0 VGA compatible controller: Third\n"}));
  ASSERT_EQ(adapters.size(), 3u);
  EXPECT_EQ(adapters[0].model, "First");
  EXPECT_EQ(adapters[0].memory, 64.0f);
  EXPECT_EQ(adapters[1].model, "Second");
  EXPECT_EQ(adapters[1].memory, 8192.0f);
  EXPECT_EQ(adapters[2].model, "Third");
  EXPECT_EQ(adapters[2].memory, std::nullopt);
}

// ---- the lspci source through the seam -----------------------------------

TEST(ReadDisplayAdapter, RunsLspciWithDashVAndNeedsExitCodeZero) {
  // `run` carries a raw wait status, not an exit code: 1 << 8 is exit code 1, and a bare signal
  // number is death by that signal. Both come with a usable listing, so the status alone can be
  // the reason for refusing them.
  struct Case {
    const char* what;
    std::optional<platform::ProgramRun> run;
    bool found;
  };
  const std::string vga = "00:02.0 VGA compatible controller: Example\n";
  const Case cases[] = {
      {"exit code 0", platform::ProgramRun{0, vga}, true},
      {"exit code 1", platform::ProgramRun{1 << 8, vga}, false},
      {"killed by a signal", platform::ProgramRun{SIGKILL, vga}, false},
      {"not started", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeOs os;
    std::vector<std::string> calls;
    // Program and arguments are joined into one string per run, so the comparison below fixes the
    // command, the argument order and the number of runs at once. The captured references stay
    // valid because `os` is used within this iteration.
    os.run_program_fn = [&](std::string_view program, std::span<const std::string_view> args) {
      std::string call(program);
      for (std::string_view arg : args) call.append(" ").append(arg);
      calls.push_back(call);
      return c.run;
    };
    EXPECT_EQ(platform::read_display_adapters(os).has_value(), c.found);
    EXPECT_EQ(calls, std::vector<std::string>{"lspci -v"});
  }
}

// The real spawning code against the fake lspci script, found on PATH.
TEST(ReadDisplayAdapter, FakeLspciOnThePath) {
  // `mode` and `exit_code` reach the script through the environment, which is why the exit code is
  // text here.
  struct Case {
    const char* what;
    const char* mode;
    const char* exit_code;
    std::optional<std::string> model;
  };
  const Case cases[] = {
      {"an adapter", "print", "0", "Example Adapter"},
      {"exit code 1", "print", "1", std::nullopt},
      {"killed", "killed", "0", std::nullopt},
      {"megabytes before the adapter, and on standard error", "flood", "0", "Example Adapter"},
      {"output closed before the exit", "closes", "0", "Example Adapter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScopedEnv env;
    // The fake's directory stands first, so a real lspci further along PATH is not picked up.
    env.set("PATH", std::string(FAKE_LSPCI_DIR) + ":/usr/bin:/bin");
    env.set("FAKE_LSPCI_MODE", c.mode);
    env.set("FAKE_LSPCI_EXIT", c.exit_code);
    env.set("FAKE_LSPCI_OUTPUT",
            listing({kHostBridge, "00:02.0 VGA compatible controller: Example Adapter\n"}));
    std::optional<std::vector<DisplayAdapter>> got = platform::read_display_adapters(platform::live_os());
    ASSERT_EQ(got.has_value(), c.model.has_value());
    if (got) {
      // The host bridge in the script's output is no display block, so exactly one adapter has to
      // remain.
      ASSERT_EQ(got->size(), 1u);
      EXPECT_EQ(got->front().model, *c.model);
    }
  }
  test::ScopedEnv env;
  // With no directory to search, the program cannot be started, and that must give nothing, just
  // as a failing exit code does.
  env.set("PATH", "/nonexistent-directory");
  EXPECT_FALSE(platform::read_display_adapters(platform::live_os()));
}

// ---- NVML ------------------------------------------------------------------

// A seam whose loader is the real one, except that "libnvidia-ml.so.1" is
// the fake library built for the tests, and symbols in `hidden` are not
// found. Records what was loaded and how often it was unloaded.
class NvmlOs : public test::FakeOs {
 public:
  // The three hooks capture `this`, so a copy of an NvmlOs would keep counting into the object it
  // was copied from. Use an object where it was built.
  NvmlOs() {
    dlopen_fn = [this](const char* file, int mode) -> void* {
      // The request is recorded before the name is compared, so an attempt at another library or
      // with another load mode shows up in `opened` even though it gets no handle.
      opened.emplace_back(std::string(file) + (mode == RTLD_LAZY ? " lazy" : " other mode"));
      void* handle = std::string_view(file) == "libnvidia-ml.so.1" ? ::dlopen(FAKE_NVML_PATH, mode)
                                                                    : nullptr;
      // Failed loads are left out, which lets `loaded` and `unloaded` be compared as a balance of
      // handles.
      if (handle) ++loaded;
      return handle;
    };
    dlsym_fn = [this](void* handle, const char* symbol) -> void* {
      // Null is what dlsym itself returns for a symbol it cannot find, so hiding a name imitates a
      // library without that entry point.
      return hidden.count(symbol) ? nullptr : ::dlsym(handle, symbol);
    };
    dlclose_fn = [this](void* handle) {
      ++unloaded;
      return ::dlclose(handle);
    };
  }

  std::vector<std::string> opened;
  int loaded = 0;
  int unloaded = 0;
  // The transparent comparator lets count() take the C string as it is, without building a
  // std::string for the lookup.
  std::set<std::string, std::less<>> hidden;
};

// Runs the fake NVML in `scenario`, its calls logged to a file of this test.
class FakeNvml {
 public:
  // The process id keeps test processes that run side by side out of each other's logs. Within one
  // process the name repeats, so two FakeNvml objects alive together would share a log; the tests
  // make them one after another.
  explicit FakeNvml(const char* scenario)
      : log_(testing::TempDir() + "fake-nvml-" + std::to_string(::getpid()) + ".log") {
    // Lines left from an earlier run under the same name could otherwise be counted among this
    // scenario's calls.
    std::remove(log_.c_str());
    env_.set("FAKE_NVML_SCENARIO", scenario);
    env_.set("FAKE_NVML_LOG", log_);
  }
  ~FakeNvml() { std::remove(log_.c_str()); }

  // The entry points called so far, one a line.
  std::vector<std::string> calls() const {
    // If no log was written, the stream fails to open and the loop yields an empty list. That is
    // how a run without a single NVML call appears.
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string log_;
  test::ScopedEnv env_;
};

// The order is part of the expectation, since calls_then_shutdown() cuts prefixes from this list.
const std::vector<std::string> kAllCalls = {
    "nvmlInit_v2",
    "nvmlDeviceGetHandleByIndex_v2",
    "nvmlDeviceGetName",
    "nvmlDeviceGetMemoryInfo_v2",
    "nvmlDeviceGetUtilizationRates",
    "nvmlShutdown",
};

std::vector<std::string> calls_then_shutdown(std::size_t n) {
  // n = 2 gives nvmlInit_v2, nvmlDeviceGetHandleByIndex_v2 and then nvmlShutdown. `n` must not
  // exceed the size of kAllCalls, as the range is not checked, and the full size would name the
  // shutdown twice.
  std::vector<std::string> calls(kAllCalls.begin(), kAllCalls.begin() + n);
  calls.push_back("nvmlShutdown");
  return calls;
}

TEST(ReadNvmlDevice, EveryScenarioShutsDownAfterInitAndUnloads) {
  struct Case {
    const char* scenario;
    std::optional<std::string> name;  // nothing: the source fails
    std::optional<std::uint32_t> gpu_percent;
    std::vector<std::string> calls;
  };
  // A call that fails is logged too, so calls_then_shutdown(3) means that the name was asked for
  // and its answer ended the run. After a failed nvmlInit_v2 no shutdown may follow. Utilization
  // is optional: its failure leaves just `gpu_percent` empty. A percentage of 300 passes through
  // unchanged at this level.
  const Case cases[] = {
      {"device", "Fake Adapter 8 GB", 37, kAllCalls},
      {"no-utilization", "Fake Adapter 8 GB", std::nullopt, kAllCalls},
      {"usage-300", "Fake Adapter 8 GB", 300, kAllCalls},
      {"long-name", std::string(96, 'N'), 37, kAllCalls},
      {"init-fails", std::nullopt, std::nullopt, {"nvmlInit_v2"}},
      {"no-device", std::nullopt, std::nullopt, calls_then_shutdown(2)},
      {"name-fails", std::nullopt, std::nullopt, calls_then_shutdown(3)},
      {"bad-name", std::nullopt, std::nullopt, calls_then_shutdown(3)},
      {"memory-fails", std::nullopt, std::nullopt, calls_then_shutdown(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    FakeNvml nvml(c.scenario);
    NvmlOs os;
    std::optional<NvmlDevice> got = platform::read_nvml_device(os);
    EXPECT_EQ(nvml.calls(), c.calls);
    EXPECT_EQ(os.opened, std::vector<std::string>{"libnvidia-ml.so.1 lazy"});
    // One load and one unload are demanded of the failing scenarios as well, so an early return
    // may not leak the library handle.
    EXPECT_EQ(os.loaded, 1);
    EXPECT_EQ(os.unloaded, 1);
    ASSERT_EQ(got.has_value(), c.name.has_value());
    if (!got) continue;
    EXPECT_EQ(got->name, *c.name);
    // 8 * 2^30 = 8,589,934,592, and the used and free figures below add up to it.
    EXPECT_EQ(got->total_bytes, 8'589'934'592u);
    EXPECT_EQ(got->used_bytes, 8'466'477'803u);  // the record's fifth word, not reserved
    EXPECT_EQ(got->free_bytes, 123'456'789u);
    EXPECT_EQ(got->gpu_percent, c.gpu_percent);
  }
}

TEST(ReadNvmlDevice, MissingEntryPoints) {
  struct Case {
    const char* hidden;
    bool found;
    std::vector<std::string> calls;
  };
  // A hidden entry point is never called, so the logs are one call shorter than in the failing
  // scenarios: without nvmlDeviceGetName two calls precede the shutdown, where "name-fails" has
  // three. Missing utilization is no failure, and the device is still reported.
  const Case cases[] = {
      {"nvmlInit_v2", false, {}},
      // Without a way to shut it down again, NVML is not initialised.
      {"nvmlShutdown", false, {}},
      {"nvmlDeviceGetHandleByIndex_v2", false, {"nvmlInit_v2", "nvmlShutdown"}},
      {"nvmlDeviceGetName", false, calls_then_shutdown(2)},
      {"nvmlDeviceGetMemoryInfo_v2", false, calls_then_shutdown(3)},
      {"nvmlDeviceGetUtilizationRates", true, calls_then_shutdown(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hidden);
    FakeNvml nvml("device");
    NvmlOs os;
    os.hidden.insert(c.hidden);
    std::optional<NvmlDevice> got = platform::read_nvml_device(os);
    EXPECT_EQ(got.has_value(), c.found);
    if (got) {
      EXPECT_FALSE(got->gpu_percent);
    }
    EXPECT_EQ(nvml.calls(), c.calls);
    // This holds even for the rows in which no entry point was called: the library was loaded and
    // has to be released.
    EXPECT_EQ(os.unloaded, 1);
  }
}

TEST(ReadNvmlDevice, NoLibraryIsNothing) {
  test::FakeOs os;
  os.dlopen_fn = [](const char*, int) -> void* { return nullptr; };
  EXPECT_FALSE(platform::read_nvml_device(os));
  EXPECT_TRUE(os.unset_calls.empty());  // neither dlsym nor dlclose
}

// ---- the facet ---------------------------------------------------------------

TEST(GpuInfo, FromNvmlInMebibytesWithTwoDecimals) {
  FakeNvml nvml("device");
  NvmlOs os;
  std::optional<GpuInfo> info = GpuInfo::new_(os);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->model, "Fake Adapter 8 GB");
  EXPECT_EQ(info->memoryTotal, 8192.0f);
  // 8,466,477,803 / 1,048,576 = 8074.2624..., rounded to 8074.26, whose nearest float is
  // 8074.259765625. Comparing as double pins exactly that float.
  EXPECT_EQ(static_cast<double>(*info->memoryUsed), 8074.259765625);
  EXPECT_EQ(static_cast<double>(*info->memoryFree), 117.73999786376953);
  EXPECT_EQ(info->usage, 37);
  EXPECT_TRUE(os.unset_calls.empty());  // lspci not run
}

TEST(GpuInfo, FigureRounding) {
  struct Case {
    std::uint64_t bytes;
    float mib;
  };
  // The byte count is divided by 1,048,576 and then rounded to two decimals, so 1 byte vanishes.
  // For 2^60 bytes the result is 2^40, which a float holds exactly.
  const Case cases[] = {
      {0, 0.0f},
      {1, 0.0f},
      {131072, 0.13f},   // 0.125 MiB: an exact half, rounded away from zero
      {5242, 0.0f},      // 0.00499... MiB
      {1048576, 1.0f},
      {std::uint64_t{1} << 60, 1099511627776.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    NvmlDevice device;
    // The other fields keep their defaults, and from_nvml() is called directly, so no library or
    // seam takes part.
    device.total_bytes = c.bytes;
    EXPECT_EQ(GpuInfo::from_nvml(device).memoryTotal, c.mib);
  }
  NvmlDevice device;
  // 300 = 256 + 44, so the facet reports 44 where the NVML reader itself still gives 300.
  device.gpu_percent = 300;
  EXPECT_EQ(GpuInfo::from_nvml(device).usage, 44);  // the low 8 bits
}

TEST(GpuInfo, FallsBackToLspciWhenNvmlCannotDescribeDevice0) {
  struct Case {
    const char* scenario;
    bool has_library;
  };
  // The last row names a scenario that would succeed, so its fallback is due to the missing
  // library alone.
  const Case cases[] = {{"no-device", true}, {"init-fails", true}, {"bad-name", true},
                        {"device", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    FakeNvml nvml(c.scenario);
    NvmlOs os;
    // This replaces the loader installed by the NvmlOs constructor, so it has to come after the
    // construction.
    if (!c.has_library) os.dlopen_fn = [](const char*, int) -> void* { return nullptr; };
    os.run_program_fn = [](std::string_view, std::span<const std::string_view>) {
      // The facet takes the first display block of the listing.
      return platform::ProgramRun{0, "01:00.0 3D controller: Listed\n\tMemory: 64M\n\n"
                                     "00:02.0 VGA compatible controller: Second\n\tMemory: 128M\n"};
    };
    std::optional<GpuInfo> info = GpuInfo::new_(os);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->model, "Listed");
    EXPECT_EQ(info->memoryTotal, 64.0f);
    // The listing supplies a model and a total size at most. A value in these fields would mean
    // that part of an NVML answer had leaked into the fallback.
    EXPECT_FALSE(info->memoryUsed);
    EXPECT_FALSE(info->memoryFree);
    EXPECT_FALSE(info->usage);
  }
}

TEST(GpuInfo, NothingWithoutNvmlOrAListedAdapter) {
  test::FakeOs os;
  os.dlopen_fn = [](const char*, int) -> void* { return nullptr; };
  os.run_program_fn = [](std::string_view, std::span<const std::string_view>) {
    // A successful run that lists no display block, and further down a run that never started,
    // must both give no GpuInfo at all rather than one filled with placeholder texts.
    return platform::ProgramRun{0, "00:03.0 Ethernet controller: Example\n"};
  };
  EXPECT_FALSE(GpuInfo::new_(os));
  os.run_program_fn = [](std::string_view, std::span<const std::string_view>) {
    return std::optional<platform::ProgramRun>{};
  };
  EXPECT_FALSE(GpuInfo::new_(os));
}

}  // namespace

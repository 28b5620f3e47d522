// The process group (the calling process, /proc/self) and the processes
// group (the process table).
#include <unistd.h>

#include <charconv>
#include <limits>
#include <string>

#include "counters.h"
#include "figures.h"
#include "platform/pid_io.h"
#include "platform/pid_limits.h"
#include "platform/pid_stat.h"
#include "platform/pid_status.h"
#include "platform/process_table.h"

namespace system_info_counters {
namespace {

// Nothing when sysconf does not say: a resident size is then unknown, not 0.
std::optional<double> page_size(const platform::Os& os) {
  long page = os.sysconf(_SC_PAGESIZE);
  if (page <= 0) return std::nullopt;
  return static_cast<double>(page);
}

}  // namespace

// Works by name: each entry is compared with the decimal text of the descriptor that `fds` holds,
// and the others are counted. With entries 0, 1, 2 and 7 and the listing on 7, the result is 3.
std::optional<double> count_open_fds(const platform::Os& os) {
  platform::Dir fds = os.open_dir("proc/self/fd");
  std::vector<platform::DirEntry> entries;
  if (!os.list_dir(fds, entries)) return std::nullopt;
  // Sixteen characters hold any 32-bit descriptor number. Were the conversion to fail, the name
  // would be empty and no numbered entry would be left out.
  char own[16];
  auto [end, ec] = std::to_chars(own, own + sizeof own, fds.fd());
  std::string_view own_name(own, ec == std::errc{} ? static_cast<std::size_t>(end - own) : 0);
  std::size_t count = 0;
  for (const platform::DirEntry& e : entries) count += e.name != own_name;
  return static_cast<double>(count);
}

// Each source is read on its own, so one that fails leaves only its figures absent. Only
// proc/self/stat is noted in `failures`; the status, limits and io files are passed over silently.
// `text` is reused, so each file must be parsed before the next read.
ProcessCounters read_process(const platform::Os& os, double boot_time,
                             std::optional<double> open_fds, Failures& failures) {
  ProcessCounters p;
  p.pid = number(static_cast<std::uint64_t>(os.getpid()));
  std::string text;
  double hz = ticks_per_second(os);
  if (!os.read_file("proc/self/stat", text)) {
    failures.note("proc/self/stat", platform::Source::unreadable_now());
  } else {
    std::optional<platform::PidStat> stat = platform::parse_pid_stat(text);
    if (!stat) failures.note("proc/self/stat", platform::Source::malformed_text());
    if (stat) {
      // Each figure as the text holds it, or absent.
      const platform::PidStat::Checked& f = stat->checked;
      p.cpuUserSeconds = scaled(f.user_ticks, hz);
      p.cpuSystemSeconds = scaled(f.system_ticks, hz);
      // The page size is asked for only when there is a page count to convert: 2560 pages of 4096
      // bytes give 10485760.
      std::optional<double> page = f.resident_pages ? page_size(os) : std::nullopt;
      if (page) p.residentBytes = number(*f.resident_pages) * *page;
      p.virtualBytes = number(f.virtual_bytes);
      p.threads = number(stat->threads);
      p.minorFaults = number(f.minor_faults);
      p.majorFaults = number(f.major_faults);
      // The kernel counts start ticks from boot, hence the sum: 12345 ticks at 100 per second,
      // with a boot time of 1700000000, give 1700000123.45.
      if (f.start_ticks) p.startTime = boot_time + number(*f.start_ticks) / hz;
    }
  }
  // The data segment, which prom-client reports as the process's heap.
  if (os.read_file("proc/self/status", text)) {
    if (std::optional<std::uint64_t> kb = platform::parse_status_kb(text, "VmData")) {
      // The status file gives kB of 1024 bytes, so 2048 becomes 2097152.
      p.dataBytes = number(*kb) * 1024;
    }
    p.voluntaryContextSwitches = number(platform::parse_status_count(text, "voluntary_ctxt_switches"));
    p.involuntaryContextSwitches =
        number(platform::parse_status_count(text, "nonvoluntary_ctxt_switches"));
  }
  p.openFds = open_fds;
  if (os.read_file("proc/self/limits", text)) {
    if (std::optional<platform::Limit> limit = platform::parse_soft_limit(text, "Max open files")) {
      p.maxFds = limit->unlimited ? std::numeric_limits<double>::infinity() : number(limit->value);
    }
  }
  if (os.read_file("proc/self/io", text)) {
    platform::IoCounters io = platform::parse_pid_io(text);
    p.readBytes = number(io.read_bytes);
    p.writtenBytes = number(io.write_bytes);
  }
  return p;
}

std::vector<ProcessEntry> read_processes(const platform::Os& os, double boot_time) {
  // The table gets the boot time cut to whole seconds; the start times below keep its fraction.
  platform::ProcessTable table =
      platform::ProcessTable::read_processes(os, static_cast<std::uint64_t>(boot_time));
  std::vector<ProcessEntry> out;
  if (table.entries().empty()) return out;
  double hz = ticks_per_second(os);
  out.reserve(table.entries().size());
  for (const platform::ProcessEntry& e : table.entries()) {
    // The entry's numbers are plain doubles, so a missing parent or thread count becomes 0 here,
    // not absent. The resident figure is passed on with no page conversion.
    out.push_back(ProcessEntry{
        .pid = number(e.pid),
        .ppid = number(e.parent.value_or(0)),
        .name = e.name,
        .state = std::string(1, e.state),
        .cpuUserSeconds = number(e.user_ticks) / hz,
        .cpuSystemSeconds = number(e.system_ticks) / hz,
        .residentBytes = number(e.resident),
        .threads = number(e.threads.value_or(0)),
        .startTime = boot_time + number(e.start_ticks) / hz,
    });
  }
  return out;
}

// The descriptor count comes from `shared` because counting here would include files that other
// groups have open at that moment.
ProcessCounters read_process(Reading& r) {
  return read_process(r.os, r.shared.boot_time(), r.shared.open_fds, r.failures);
}

std::vector<ProcessEntry> read_processes(Reading& r) {
  return read_processes(r.os, r.shared.boot_time());
}

}  // namespace system_info_counters

// The cpu group: /proc/stat in seconds, and /proc/loadavg.
#include <string>

#include "counters.h"
#include "platform/loadavg.h"
#include "platform/stat.h"
#include "platform/text.h"

namespace system_info_counters {
namespace {

std::optional<double> first_number(std::string_view rest) {
  std::optional<std::uint64_t> n = platform::parse_u64(platform::take_word(rest));
  if (!n) return std::nullopt;
  return static_cast<double>(*n);
}

}  // namespace

CpuCounters read_cpu(const platform::Os& os) {
  CpuCounters c;
  double hz = ticks_per_second(os);
  std::string text;
  if (os.read_file("proc/stat", text)) {
    std::string_view rest = text;
    while (!rest.empty()) {
      std::string_view line = platform::take_line(rest);
      std::string_view words = line;
      std::string_view key = platform::take_word(words);
      if (key.size() > 3 && key.starts_with("cpu")) {
        std::optional<std::uint64_t> n = platform::parse_u64(key.substr(3));
        if (!n) continue;
        platform::CpuTimes t = platform::parse_cpu_times(line);
        auto s = [hz](std::uint64_t ticks) { return static_cast<double>(ticks) / hz; };
        c.cpus.push_back(CpuSeconds{
            .cpu = static_cast<double>(*n),
            .user = s(t.user),
            .nice = s(t.nice),
            .system = s(t.system),
            .idle = s(t.idle),
            .iowait = s(t.iowait),
            .irq = s(t.irq),
            .softirq = s(t.softirq),
            .steal = s(t.steal),
            .guest = s(t.guest),
            .guestNice = s(t.guest_nice),
        });
      } else if (key == "ctxt") {
        c.contextSwitches = first_number(words);
      } else if (key == "processes") {
        c.forks = first_number(words);
      } else if (key == "intr") {
        c.interrupts = first_number(words);
      } else if (key == "procs_running") {
        c.procsRunning = first_number(words);
      } else if (key == "procs_blocked") {
        c.procsBlocked = first_number(words);
      } else if (key == "btime") {
        c.bootTime = first_number(words);
      }
    }
  }
  if (std::optional<platform::LoadAverage> load = platform::read_loadavg(os)) {
    c.load1 = load->load1;
    c.load5 = load->load5;
    c.load15 = load->load15;
  }
  return c;
}

MemoryCounters read_memory(const platform::Os&) { return {}; }

}  // namespace system_info_counters

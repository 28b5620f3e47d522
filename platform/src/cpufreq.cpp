/*
 * Reads processor clock speeds from the kernel's cpufreq directories in two forms: one figure in
 * MHz for a single processor, and a full record in kHz for each processor that has such a
 * directory. The single figure falls back on text of /proc/cpuinfo that the caller supplies, and
 * ends at 0 when neither source gives a number. The full form lists the processor directories,
 * opens each cpufreq directory relative to that listing and sorts at the end, since directory
 * order is arbitrary.
 */
#include "platform/cpufreq.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/cpuinfo.h"
#include "platform/text.h"

namespace platform {

std::uint64_t read_frequency(const Os& os, std::size_t position,
                             std::optional<std::string_view> cpuinfo) {
  // Twenty characters hold the largest 64-bit position, 18446744073709551615, so the conversion
  // has room for every index.
  char digits[20];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, position);
  std::string path = "sys/devices/system/cpu/cpu";
  path.append(digits, ec == std::errc{} ? end : digits);
  path.append("/cpufreq/scaling_cur_freq");

  std::string text;
  if (os.read_file(path, text)) {
    std::string_view value = trim(text);
    if (std::optional<std::uint64_t> khz = parse_u64(value.substr(0, value.find('\n')))) {
      // The file is in kHz and the result in MHz, with the fraction dropped: 2399987 gives 2399.
      return *khz / 1000;
    }
  }
  // No cpufreq driver (virtual machines, many boards): the kernel's own
  // figure in /proc/cpuinfo, which is the same line for every processor.
  if (cpuinfo) {
    if (std::optional<std::uint64_t> mhz = parse_cpuinfo_mhz(*cpuinfo)) return *mhz;
  }
  return 0;
}

std::optional<std::uint64_t> parse_frequency_khz(std::string_view text) {
  return parse_u64(trim(text));
}

Source read_cpufreq(const Os& os, std::vector<CpuFrequency>& out) {
  out.clear();
  Dir cpus = os.open_dir("sys/devices/system/cpu");
  std::vector<DirEntry> entries;
  if (!cpus.is_open() || !os.list_dir(cpus, entries)) return Source::unreadable_now();
  std::string text;
  std::string path;
  for (const DirEntry& entry : entries) {
    std::string_view name = entry.name;
    // cpu<N> only: not cpufreq, cpuidle, cpu_capacity.
    if (!name.starts_with("cpu") || name.size() == 3) continue;
    std::string_view number = name.substr(3);
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    path.assign(name).append("/cpufreq");
    Dir dir = os.open_dir_at(cpus, path);
    // A processor whose directory does not open is left out, and the call still ends as read_ok.
    if (!dir.is_open()) continue;
    CpuFrequency cpu;
    cpu.cpu = number;
    auto khz = [&](std::string_view file) -> std::optional<std::uint64_t> {
      if (!os.read_file_at(dir, file, text)) return std::nullopt;
      return parse_frequency_khz(text);
    };
    auto word = [&](std::string_view file) -> std::optional<std::string> {
      if (!os.read_file_at(dir, file, text)) return std::nullopt;
      std::string_view w = trim(text);
      if (w.empty()) return std::nullopt;
      // A copy, because w looks into text, which the next file read overwrites.
      return std::string(w);
    };
    cpu.cpuinfo_cur_khz = khz("cpuinfo_cur_freq");
    cpu.cpuinfo_max_khz = khz("cpuinfo_max_freq");
    cpu.cpuinfo_min_khz = khz("cpuinfo_min_freq");
    cpu.scaling_cur_khz = khz("scaling_cur_freq");
    cpu.scaling_max_khz = khz("scaling_max_freq");
    cpu.scaling_min_khz = khz("scaling_min_freq");
    cpu.scaling_governor = word("scaling_governor");
    cpu.scaling_driver = word("scaling_driver");
    if (os.read_file_at(dir, "scaling_available_governors", text)) {
      std::string_view rest = text;
      for (std::string_view g = take_word(rest); !g.empty(); g = take_word(rest)) {
        cpu.scaling_available_governors.emplace_back(g);
      }
    }
    out.push_back(std::move(cpu));
  }
  std::sort(out.begin(), out.end(), [](const CpuFrequency& a, const CpuFrequency& b) {
    // Shorter numbers first, then text order, which is numeric order for digits without leading
    // zeros: 2 comes before 10.
    return a.cpu.size() != b.cpu.size() ? a.cpu.size() < b.cpu.size() : a.cpu < b.cpu;
  });
  return Source::read_ok();
}

}  // namespace platform

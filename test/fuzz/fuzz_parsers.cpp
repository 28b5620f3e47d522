// Feeds arbitrary bytes to every parser of kernel text, and whole files to
// the memory and processor facets through an in-memory seam. The first byte
// picks the target; the checks are the properties each must keep whatever
// the input.
#include <arpa/inet.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/cgroup.h"
#include "platform/cpuinfo.h"
#include "platform/release.h"
#include "platform/stat.h"
#include "platform/uptime.h"
#include "platform/lspci.h"
#include "platform/meminfo.h"
#include "platform/interfaces.h"
#include "platform/net_address.h"
#include "platform/disks.h"
#include "platform/pid_io.h"
#include "platform/pid_stat.h"
#include "platform/pid_status.h"
#include "platform/text.h"
#include "system_info_core/cpu.h"
#include "system_info_core/memory.h"
#include "timed_os.h"

namespace {

// Aborts instead of using assert, so a broken property stops the run even in builds that define
// NDEBUG.
void check(bool condition) {
  if (!condition) std::abort();
}

// Splits `text` at NUL bytes into up to `n` parts.
std::string_view part(std::string_view text, std::size_t index) {
  // Steps past `index` NULs: for "a\0b", index 1 gives "b" and index 2 gives an empty view. Too
  // few separators therefore yield empty parts, not a failure.
  for (std::size_t i = 0; i < index; ++i) {
    std::size_t nul = text.find('\0');
    text = nul == std::string_view::npos ? std::string_view{} : text.substr(nul + 1);
  }
  return text.substr(0, text.find('\0'));
}

// A second, plain reading to compare `parse_u64` with: one leading '+' is allowed, but "+" alone,
// an empty text or any other character gives nothing.
std::optional<std::uint64_t> reference_u64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since the product could wrap. With value 1844674407370955161 the
    // bound lets digit 5 through, giving UINT64_MAX, and refuses digit 6.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

void memory(std::string_view text) {
  test::TimedOs os;
  os.files["proc/meminfo"] = std::string(text);
  auto m = system_info_core::memory::MemoryInfo::default_(os);
  // `used <= total` comes first, so the unsigned subtraction beside it cannot wrap.
  check(m.used <= m.total && m.free == m.total - m.used);
  check(m.usage >= 0.0f && m.usage <= 100.0f);
  // The swap figures are present together or absent together, which lets the next check
  // dereference all of them after testing only the total.
  check(m.swapTotal.has_value() == m.swapUsed.has_value() &&
        m.swapTotal.has_value() == m.swapFree.has_value() &&
        m.swapTotal.has_value() == m.swapUsage.has_value());
  if (m.swapTotal) check(*m.swapUsed <= *m.swapTotal && *m.swapFree == *m.swapTotal - *m.swapUsed);
}

// Takes up to six NUL-separated parts, one per file. Parts that are missing become empty files,
// not absent ones.
void processor(std::string_view text) {
  test::TimedOs os;
  os.files["proc/stat"] = std::string(part(text, 0));
  os.files["proc/cpuinfo"] = std::string(part(text, 1));
  os.files["sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq"] = std::string(part(text, 2));
  os.files["proc/self/cgroup"] = std::string(part(text, 3));
  os.files["proc/self/mountinfo"] = std::string(part(text, 4));
  os.files["sys/fs/cgroup/cpu.max"] = std::string(part(text, 5));
  auto c = system_info_core::cpu::CpuInfo::default_(os);
  // NaN fails these comparisons too, so the range check also rules it out.
  check(c.usage && *c.usage >= 0.0f && *c.usage <= 100.0f);
  check(c.logicalCores >= 1 && c.physicalCores >= 1);
  // There is no upper bound here: an infinite frequency passes.
  check(!std::isnan(c.frequency) && c.frequency >= 0.0f);
}

// The text of an IPv6 address reads back as the same address, and a
// prefix length stands for exactly the mask it came from.
void addresses(std::string_view text) {
  // Shorter input leaves the remaining bytes zero; bytes after the sixteenth are ignored.
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size() && i < text.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(text[i]);
  }
  platform::IpAddress address{platform::IpAddress::Family::v6, bytes};
  std::string written = platform::ip_text(address);
  std::array<std::uint8_t, 16> read_back{};
  // Eight groups of four hexadecimal digits and seven colons make 39.
  check(written.size() <= 39);
  check(inet_pton(AF_INET6, written.c_str(), read_back.data()) == 1 && read_back == bytes);

  // The mask of as many leading one bits as `bytes` begins with: when it is
  // `bytes` itself, that count is the prefix length, else there is none.
  unsigned ones = 0;
  while (ones < 128 && (bytes[ones / 8] & (0x80 >> (ones % 8))) != 0) ++ones;
  std::array<std::uint8_t, 16> mask{};
  for (unsigned bit = 0; bit < ones; ++bit) mask[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
  // Bytes ff ff f0 and then zeros give 20 ones and an equal mask, so 20 is expected. Bytes ff 00
  // 01 give 8 ones but a different mask, so 0 is expected, the same answer as for all zeros.
  check(platform::prefix_length(bytes) == (mask == bytes ? ones : 0));
}

// Unlike `reference_u64` this never fails: it stops at the first non-digit or after 30 digits, and
// wraps modulo 2^64. "12ab" gives 12 and an empty text gives 0.
std::uint64_t reference_counter(std::string_view text) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < text.size() && i < 30 && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The modulus must equal the number of cases, or a new case is never reached. Changing it also
  // sends saved inputs to other targets: byte 16 picks case 1 now, but would pick case 0 with a
  // modulus of 16.
  switch (data[0] % 15) {
    case 0: memory(text); break;
    case 1: processor(text); break;
    case 2: {
      auto a = platform::parse_cpu_times(part(text, 0));
      auto b = platform::parse_cpu_times(part(text, 1));
      // The two samples are unrelated, so counters may go backwards between them; the percentage
      // must stay in range even then.
      float usage = platform::usage(a, b);
      check(!std::isnan(usage) && usage >= 0.0f && usage <= 100.0f);
      break;
    }
    case 3: {
      // The cast keeps a byte above 127 from becoming a negative remainder and then a huge count.
      // The byte also stays in the text being parsed.
      std::size_t count = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % 64;
      platform::parse_brand(text, count);
      platform::parse_cpuinfo_mhz(text);
      platform::parse_physical_cores(text);
      break;
    }
    case 4:
      // The result is dropped: this target only looks for crashes and hangs.
      platform::find_cgroup_cpu_dir(part(text, 0), part(text, 1));
      break;
    case 5:
      // The parts are passed in swapped order: the input's second part is the first argument.
      if (auto value = platform::parse_release_field(part(text, 1), part(text, 0))) {
        check(value->find('"') == std::string::npos);
      }
      break;
    case 6:
      {
        platform::StatFigures s = platform::parse_stat(text);
        check(s.total.has_value() || s.processors == 0);
      }
      platform::parse_uptime(text);
      break;
    case 7:
      // Compares the optionals whole, so both must also agree on which texts are refused.
      check(platform::parse_u64(text) == reference_u64(text));
      break;
    case 8:
      check(platform::find_newline(text) == text.find('\n'));
      break;
    case 9:
      platform::is_valid_utf8(text);
      check(platform::trim(text).size() <= text.size());
      break;
    case 10: {
      std::string repaired = platform::to_valid_utf8(text);
      check(platform::is_valid_utf8(repaired));
      // Holds both ways: valid text comes back unchanged, and invalid text must differ from its
      // repair.
      check(platform::is_valid_utf8(text) == (repaired == text));
      if (auto adapter = platform::parse_lspci_adapter(text)) {
        check(platform::is_valid_utf8(adapter->model));
      }
      break;
    }
    case 11:
      check(platform::parse_counter(text) == reference_counter(text));
      break;
    case 12:
      addresses(text);
      break;
    case 13:
      // Strictly shorter, because the parentheses around the name take up room in the line.
      if (auto stat = platform::parse_pid_stat(text)) check(stat->name.size() < text.size());
      platform::parse_pid_io(text);
      platform::parse_tgid(text);
      break;
    case 14:
      for (const auto& disk : platform::parse_disks(text)) {
        check(!disk.mount_point.empty() && disk.mount_point.size() <= text.size());
      }
      break;
  }
  return 0;
}

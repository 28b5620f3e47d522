/*
 * Turns the one-line stat text of a process into a PidStat. The name in parentheses is cut out
 * first, because it may hold blanks that would upset the count of words; the rest is then walked
 * word by word under the field numbers of proc(5). Several numbers are kept twice: in checked,
 * where a bad value stays apart from a real zero, and as a plain number that falls back to 0.
 */
#include "platform/pid_stat.h"

#include "platform/text.h"

namespace platform {
namespace {

// proc(5) field numbers; the fields after the name begin with (3) state.
constexpr int kFirstAfterName = 3;
constexpr int kState = 3;
constexpr int kParent = 4;
constexpr int kMinorFaults = 10;
constexpr int kMajorFaults = 12;
constexpr int kUserTime = 14;
constexpr int kSystemTime = 15;
constexpr int kThreads = 20;
constexpr int kStartTime = 22;
constexpr int kVirtual = 23;
constexpr int kResident = 24;

}  // namespace

std::optional<PidStat> parse_pid_stat(std::string_view text) {
  std::size_t open = text.find('(');
  // The last ')' ends the name, as the name may hold one itself: "7 (a) b) S 1" gives the name "a)
  // b" and leaves " S 1".
  std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  PidStat stat;
  stat.name = text.substr(open + 1, close - open - 1);
  std::string_view rest = text.substr(close + 1);
  // The walk ends at kResident, so a case for a later field would need a higher bound.
  for (int field = kFirstAfterName; field <= kResident; ++field) {
    std::string_view word = take_word(rest);
    // A short line is no failure: the fields past its end keep their initial values.
    if (word.empty()) break;
    switch (field) {
      case kState:
        stat.state = word;
        break;
      case kMinorFaults:
        stat.checked.minor_faults = parse_u64(word);
        break;
      case kMajorFaults:
        stat.checked.major_faults = parse_u64(word);
        break;
      case kUserTime:
        stat.checked.user_ticks = parse_u64(word);
        stat.user_ticks = stat.checked.user_ticks.value_or(0);
        break;
      case kSystemTime:
        stat.checked.system_ticks = parse_u64(word);
        stat.system_ticks = stat.checked.system_ticks.value_or(0);
        break;
      case kVirtual:
        stat.checked.virtual_bytes = parse_u64(word);
        stat.virtual_bytes = stat.checked.virtual_bytes.value_or(0);
        break;
      case kParent:
        // Parent 0 stands for no parent and is not stored, nor is a number that would not fit 32
        // bits.
        if (auto ppid = parse_u64(word); ppid && *ppid != 0 && *ppid <= UINT32_MAX) {
          stat.parent = static_cast<std::uint32_t>(*ppid);
        }
        break;
      case kThreads:
        stat.threads = parse_u64(word);
        break;
      case kStartTime:
        stat.checked.start_ticks = parse_u64(word);
        stat.start_ticks = stat.checked.start_ticks.value_or(0);
        break;
      case kResident:
        stat.checked.resident_pages = parse_u64(word);
        stat.resident_pages = stat.checked.resident_pages.value_or(0);
        break;
      default:
        break;
    }
  }
  return stat;
}

}  // namespace platform

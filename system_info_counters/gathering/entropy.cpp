// The entropy group: the random pool's bits.
#include "platform/sysctl_value.h"

#include "figures.h"
#include "optional_source.h"
#include "entropy.h"

namespace system_info_counters {

// The two files are read independently, so either figure can be present without the other.
EntropyCounters read_entropy(Reading& r) {
  EntropyCounters e;
  std::string text;
  std::optional<std::uint64_t> value;
  constexpr std::string_view kAvailable = "proc/sys/kernel/random/entropy_avail";
  constexpr std::string_view kPoolSize = "proc/sys/kernel/random/poolsize";
  // `value` is reused for the pool size below, so the available bits must be stored before the
  // second read.
  note_unless_missing(r.failures, kAvailable, platform::read_sysctl_value(r.os, kAvailable, text, value));
  e.availableBits = number(value);
  note_unless_missing(r.failures, kPoolSize, platform::read_sysctl_value(r.os, kPoolSize, text, value));
  e.poolSizeBits = number(value);
  return e;
}

}  // namespace system_info_counters

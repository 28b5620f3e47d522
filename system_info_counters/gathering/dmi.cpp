// The dmi group: sys/class/dmi/id.
#include "dmi.h"

#include "platform/dmi.h"

namespace system_info_counters {

// An empty result stands for the whole group being absent; a single missing attribute only empties
// its own member.
std::optional<DmiCounters> read_dmi(Reading& r) {
  std::optional<platform::Dmi> dmi;
  r.failures.note("sys/class/dmi/id", platform::read_dmi(r.os, dmi));
  if (!dmi) return std::nullopt;
  auto& v = dmi->values;
  // Filled by position: v[0] becomes biosDate and v[20] systemVendor. A change to the attribute
  // list must be matched in the struct's member order.
  return DmiCounters{std::move(v[0]),  std::move(v[1]),  std::move(v[2]),  std::move(v[3]),
                     std::move(v[4]),  std::move(v[5]),  std::move(v[6]),  std::move(v[7]),
                     std::move(v[8]),  std::move(v[9]),  std::move(v[10]), std::move(v[11]),
                     std::move(v[12]), std::move(v[13]), std::move(v[14]), std::move(v[15]),
                     std::move(v[16]), std::move(v[17]), std::move(v[18]), std::move(v[19]),
                     std::move(v[20])};
}

}  // namespace system_info_counters

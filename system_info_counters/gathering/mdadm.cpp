// The mdadm group: /proc/mdstat.
#include "mdadm.h"

#include "platform/mdstat.h"

namespace system_info_counters {
namespace {

// The kernel counts md sizes in blocks of 1 KiB.
constexpr double kBlockBytes = 1024;

// Turns a count of blocks into bytes, for an array's size and its sync progress alike: 1000 blocks
// give 1,024,000. An absent count stays absent.
std::optional<double> bytes(std::optional<std::uint64_t> blocks) {
  if (!blocks) return std::nullopt;
  return static_cast<double>(*blocks) * kBlockBytes;
}

}  // namespace

std::vector<MdCounters> read_mdadm(Reading& r) {
  std::string text;
  std::vector<platform::MdArray> arrays;
  r.failures.note("proc/mdstat", platform::read_mdstat(r.os, text, arrays));
  std::vector<MdCounters> out;
  out.reserve(arrays.size());
  for (const platform::MdArray& a : arrays) {
    MdCounters m;
    m.device = std::string(a.name);
    m.active = a.active;
    m.personality = std::string(a.personality);
    m.components = static_cast<double>(a.components.size());
    // The two marks are counted independently: a device with both adds to both, and one with
    // neither shows only in components.
    for (const platform::MdComponent& c : a.components) {
      m.faulty += c.faulty ? 1 : 0;
      m.spare += c.spare ? 1 : 0;
    }
    if (a.raid_disks) m.raidDisks = static_cast<double>(*a.raid_disks);
    if (a.working_disks) m.workingDisks = static_cast<double>(*a.working_disks);
    m.sizeBytes = bytes(a.blocks);
    // Without a sync the action and the progress stay absent, while syncWaiting stays false. A
    // false there therefore means a running sync only when syncAction is present.
    if (a.sync) {
      m.syncAction = std::string(a.sync->action);
      m.syncWaiting = a.sync->waiting;
      m.syncDoneBytes = bytes(a.sync->done);
    }
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace system_info_counters

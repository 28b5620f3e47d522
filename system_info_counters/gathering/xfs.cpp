// The xfs group: sys/fs/xfs/<device>/stats/stats.
#include "xfs.h"

#include <array>
#include <string_view>

#include "platform/xfs.h"

namespace system_info_counters {
namespace {

// Which count of which line each figure is, in the order the kernel prints
// a line's counts (fs/xfs/xfs_stats.h). A line with fewer counts than a
// figure asks for leaves that figure out.
struct Figure {
  std::string_view line;
  std::size_t index;
  std::string_view name;
};
constexpr std::array<Figure, 39> kFigures = {{
    {"extent_alloc", 0, "extentsAllocated"},
    {"extent_alloc", 1, "blocksAllocated"},
    {"extent_alloc", 2, "extentsFreed"},
    {"extent_alloc", 3, "blocksFreed"},
    {"abt", 0, "allocationBtreeLookups"},
    {"abt", 1, "allocationBtreeCompares"},
    {"abt", 2, "allocationBtreeRecordsInserted"},
    {"abt", 3, "allocationBtreeRecordsDeleted"},
    {"blk_map", 0, "blockMapReads"},
    {"blk_map", 1, "blockMapWrites"},
    {"blk_map", 2, "blockUnmaps"},
    {"blk_map", 3, "extentListInsertions"},
    {"blk_map", 4, "extentListDeletions"},
    {"blk_map", 5, "extentListLookups"},
    {"blk_map", 6, "extentListCompares"},
    {"bmbt", 0, "blockMapBtreeLookups"},
    {"bmbt", 1, "blockMapBtreeCompares"},
    {"bmbt", 2, "blockMapBtreeRecordsInserted"},
    {"bmbt", 3, "blockMapBtreeRecordsDeleted"},
    {"dir", 0, "directoryLookups"},
    {"dir", 1, "directoryCreates"},
    {"dir", 2, "directoryRemoves"},
    {"dir", 3, "directoryGetdents"},
    {"ig", 0, "inodeAttempts"},
    {"ig", 1, "inodeFound"},
    {"ig", 2, "inodeRecycled"},
    {"ig", 3, "inodeMissed"},
    {"ig", 4, "inodeDuplicates"},
    {"ig", 5, "inodeReclaims"},
    {"ig", 6, "inodeAttributeChanges"},
    // "rw": the write calls first.
    {"rw", 0, "writeCalls"},
    {"rw", 1, "readCalls"},
    // The vnodes in memory now, then counts of what was done to them.
    {"vnodes", 0, "vnodesActive"},
    {"vnodes", 1, "vnodeAllocations"},
    {"vnodes", 2, "vnodeGets"},
    {"vnodes", 3, "vnodeHolds"},
    {"vnodes", 4, "vnodeReleases"},
    {"vnodes", 5, "vnodeReclaims"},
    {"vnodes", 6, "vnodeRemoves"},
}};

}  // namespace

std::vector<XfsCounters> read_xfs(Reading& r) {
  std::vector<platform::XfsDevice> devices;
  r.failures.note("sys/fs/xfs", platform::read_xfs(r.os, devices));
  std::vector<XfsCounters> out;
  out.reserve(devices.size());
  for (platform::XfsDevice& d : devices) {
    XfsCounters x;
    x.device = std::move(d.name);
    for (const Figure& f : kFigures) {
      for (const platform::XfsStatsLine& line : d.lines) {
        if (line.name != f.line) continue;
        if (f.index < line.values.size()) {
          x.stats.entries.emplace_back(std::string(f.name), static_cast<double>(line.values[f.index]));
        }
        break;
      }
    }
    out.push_back(std::move(x));
  }
  return out;
}

}  // namespace system_info_counters

// The edac group: sys/devices/system/edac/mc.
#include "edac.h"

#include "platform/edac.h"

namespace system_info_counters {

// A controller without rows is still reported, with an empty list of them.
std::vector<EdacCounters> read_edac(Reading& r) {
  std::vector<platform::EdacController> controllers;
  r.failures.note("sys/devices/system/edac/mc", platform::read_edac(r.os, controllers));
  std::vector<EdacCounters> out;
  out.reserve(controllers.size());
  for (const platform::EdacController& c : controllers) {
    EdacCounters e;
    // The index becomes text because it serves as a label: mc0 gives "0".
    e.controller = std::to_string(c.index);
    // The totals are the controller's own counts, not sums over its rows, so errors that no row
    // accounts for are not lost.
    e.correctableErrors = static_cast<double>(c.correctable);
    e.uncorrectableErrors = static_cast<double>(c.uncorrectable);
    e.unplacedCorrectableErrors = static_cast<double>(c.correctable_unplaced);
    e.unplacedUncorrectableErrors = static_cast<double>(c.uncorrectable_unplaced);
    for (const platform::EdacCsrow& row : c.csrows) {
      // Filled by position: the row's label, then corrected, then uncorrected errors.
      e.csrows.push_back(EdacCsrowCounters{std::to_string(row.index), static_cast<double>(row.correctable),
                                           static_cast<double>(row.uncorrectable)});
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace system_info_counters

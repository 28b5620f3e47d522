// The mdadm group: the software RAID arrays of /proc/mdstat, as the kernel
// describes them; what an exporter makes of them (which disks it counts
// as active, which state it reports) is the exporter's.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct MdCounters {
  std::string device;  // "md0"
  bool active = false;  // "active", not "inactive"
  std::string personality;  // "raid1", "raid0", "linear"; "" for an inactive array
  // Its member devices, and those marked faulty (F) or spare (S).
  double components = 0;
  double faulty = 0;
  double spare = 0;
  // The personality's [raid disks/working disks], where it writes them.
  std::optional<double> raidDisks;
  std::optional<double> workingDisks;
  std::optional<double> sizeBytes;
  // A resync, recovery, check or reshape: its action ("resync", ...),
  // whether it waits to start (DELAYED, PENDING), and how far it is.
  std::optional<std::string> syncAction;
  bool syncWaiting = false;
  std::optional<double> syncDoneBytes;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("device", &MdCounters::device),
        field("active", &MdCounters::active),
        field("personality", &MdCounters::personality),
        field("components", &MdCounters::components),
        field("faulty", &MdCounters::faulty),
        field("spare", &MdCounters::spare),
        field("raidDisks", &MdCounters::raidDisks),
        field("workingDisks", &MdCounters::workingDisks),
        field("sizeBytes", &MdCounters::sizeBytes),
        field("syncAction", &MdCounters::syncAction),
        field("syncWaiting", &MdCounters::syncWaiting),
        field("syncDoneBytes", &MdCounters::syncDoneBytes),
    };
  }
};

std::vector<MdCounters> read_mdadm(Reading& r);

}  // namespace system_info_counters

// /proc/mdstat: the software RAID (md) arrays, as the kernel's md driver
// writes them (Documentation/admin-guide/md.rst, md_seq_show):
//
//   Personalities : [raid1] [raid0]
//   md1 : active raid1 sdd1[2](F) sdc1[0]
//         976630464 blocks super 1.2 [2/1] [U_]
//         [===>.................]  resync = 17.3% (84606976/488254464) finish=36.6min speed=183424K/sec
//         bitmap: 2/15 pages [8KB], 65536KB chunk
//
//   unused devices: <none>
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// A member device: "sdd1[2](F)".
struct MdComponent {
  std::string_view name;  // "sdd1"
  std::uint64_t slot = 0;  // the number in brackets (the kernel's desc_nr)
  bool faulty = false;        // (F)
  bool spare = false;         // (S)
  bool write_mostly = false;  // (W)
  bool journal = false;       // (J)
  bool replacement = false;   // (R)
};

// The line of a resync, recovery, check, repair or reshape in progress or
// waiting to start.
struct MdSync {
  std::string_view action;  // the word before '=': "resync", "recovery", "check", "reshape", ...
  // "resync=DELAYED", "resync=PENDING", "resync=REMOTE": not running yet.
  bool waiting = false;
  // The 1 KiB blocks done and to do, "(84606976/488254464)"; absent while
  // waiting.
  std::optional<std::uint64_t> done;
  std::optional<std::uint64_t> total;
};

struct MdArray {
  std::string_view name;  // "md1"
  bool active = false;    // "active", or "inactive"
  bool read_only = false;  // "(read-only)" or "(auto-read-only)"
  std::string_view personality;  // "raid1", "raid0", "linear"; empty for an inactive array
  std::vector<MdComponent> components;  // in line order
  std::optional<std::uint64_t> blocks;  // size in 1 KiB blocks
  // The personality's "[raid disks/working disks] [U_]" where it writes one
  // (not raid0 or linear).
  std::optional<std::uint64_t> raid_disks;
  std::optional<std::uint64_t> working_disks;
  std::string_view member_status;  // "UU_"; empty without
  std::optional<MdSync> sync;
};

// Parses the text of /proc/mdstat: an array per line "<name> : <state>
// ...", the indented lines after it (up to the next unindented line) its
// size and status, its sync line and its bitmap line. The "Personalities"
// and "unused devices" lines are no arrays. A device line without the " : "
// and the state "active" or "inactive" is left out with its indented lines;
// a component word that is not name[slot] flags is skipped, and so is a
// number that does not parse. Views point into `text`.
std::vector<MdArray> parse_mdstat(std::string_view text);

// Reads proc/mdstat into `text` (replaced) and parses it into `out`. A
// kernel without the md driver has no such file: no arrays, no failure.
// Unreadable when it cannot be read otherwise; malformed when a line that
// starts an array does not parse.
Source read_mdstat(const Os& os, std::string& text, std::vector<MdArray>& out);

}  // namespace platform

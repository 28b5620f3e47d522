// The counters of the machine, gathered from the platform readers: raw,
// cumulative figures in base units. Nothing here sleeps, starts a process
// or knows of JavaScript; a file that cannot be read leaves its figures
// absent and the rest reported. The groups are the rows of groups.h.
#pragma once

#include "groups.h"
#include "platform/os.h"
#include "reading.h"

namespace system_info_counters {

// How a call gathers its groups: one after another on the calling thread
// (the order of the rows), or each job of the rows on a reader thread
// (reader_threads.h) while the calling thread reads its own, joined before
// the call returns. Concurrent gathering needs a seam that may be called
// from several threads at once, as the live one may.
enum class Gathering : std::uint8_t { sequential, concurrent };

// Reads the groups of `groups` through `os`.
Counters read_counters(const platform::Os& os, Groups groups, const Options& options,
                       Gathering gathering = Gathering::sequential);

}  // namespace system_info_counters

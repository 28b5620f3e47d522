#include "counters.h"

#include <unistd.h>

#include <functional>
#include <span>
#include <utility>

#include "reader_threads.h"
#include "errno_name.h"

namespace system_info_counters {

namespace {

// "/" and the seam's relative path: the path as the machine names it.
std::string absolute(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 1);
  out.push_back('/');
  out.append(path);
  return out;
}

}  // namespace

void Failures::note(std::string_view path, const platform::Source& source) {
  switch (source.state) {
    case platform::Source::State::read:
      return;
    case platform::Source::State::unreadable:
      add(errno_name(source.error), absolute(path));
      return;
    case platform::Source::State::malformed:
      add(std::string(kMalformed), absolute(path));
      return;
  }
}

void Failures::note_call(std::string_view call, int error) {
  add(errno_name(error), std::string(call));
}

void Failures::add(std::string code, std::string path) {
  list_.push_back(Failure{
      .group = std::string(kGroupNames[static_cast<std::size_t>(group_)]),
      .code = std::move(code),
      .path = std::move(path),
  });
}

namespace {

// The member of GroupSeconds of each group, in the groups' order.
constexpr std::optional<double> GroupSeconds::*kSecondsOf[] = {
    &GroupSeconds::cpu,     &GroupSeconds::memory,  &GroupSeconds::cgroup,
    &GroupSeconds::filesystems, &GroupSeconds::disks, &GroupSeconds::network,
    &GroupSeconds::host,    &GroupSeconds::process, &GroupSeconds::processes,
};
static_assert(std::size(kSecondsOf) == kGroupNames.size());

template <std::size_t... I>
std::array<Failures, sizeof...(I)> each_group(std::index_sequence<I...>) {
  return {Failures(static_cast<Group>(I))...};
}

// What each group noted while it was read, each written by its own job.
struct GroupNotes {
  std::array<Failures, kGroupNames.size()> failures = each_group(
      std::make_index_sequence<kGroupNames.size()>{});
  std::array<std::optional<double>, kGroupNames.size()> seconds{};

  Failures& of(Group g) { return failures[static_cast<std::size_t>(g)]; }

  // Runs `read`, the reading of group `g`, and keeps the seconds it took.
  // The steady clock times our own work; it is no figure of the machine's,
  // so it is not asked through the seam.
  template <class Read>
  void timed(Group g, Read&& read) {
    auto start = std::chrono::steady_clock::now();
    read();
    seconds[static_cast<std::size_t>(g)] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void move_into(Counters& c) {
    for (std::size_t i = 0; i < kGroupNames.size(); ++i) {
      for (Failure& f : failures[i].list()) c.failures.push_back(std::move(f));
      c.durations.*kSecondsOf[i] = seconds[i];
    }
  }
};

}  // namespace

std::optional<Group> group_named(std::string_view name) {
  for (std::size_t i = 0; i < kGroupNames.size(); ++i) {
    if (kGroupNames[i] == name) return static_cast<Group>(i);
  }
  return std::nullopt;
}

double ticks_per_second(const platform::Os& os) {
  long hz = os.sysconf(_SC_CLK_TCK);
  return hz > 0 ? static_cast<double>(hz) : 100.0;
}

Counters read_counters(const platform::Os& os, Groups groups, const Options& options,
                       Gathering gathering) {
  Counters c;
  GroupNotes notes;
  // /proc/stat is read once: the cpu group's counters and the boot time
  // the process start times count from.
  double boot = 0;
  auto cpu = [&] {
    // The processor lines are views into `stat_text`, kept while they are read.
    std::string stat_text;
    std::optional<platform::StatFigures> stat;
    if (groups.has(Group::cpu)) {
      notes.timed(Group::cpu, [&] {
        Failures& failures = notes.of(Group::cpu);
        failures.note("proc/stat", platform::read_stat(os, stat_text, stat.emplace()));
        c.cpu = read_cpu(os, *stat, failures);
      });
    }
    if (groups.has(Group::process) || groups.has(Group::processes)) {
      // A btime the text does not hold as a number is no boot time: a
      // second reading (the first may have failed for want of a
      // descriptor), then the clocks say when the machine booted.
      std::optional<std::uint64_t> btime = stat ? stat->checked.btime : std::nullopt;
      if (!btime) {
        platform::StatFigures figures;
        std::string text;
        platform::read_stat(os, text, figures);
        btime = figures.checked.btime;
      }
      if (!btime) btime = platform::boot_time_from_clocks(os);
      boot = static_cast<double>(btime.value_or(0));
    }
  };
  auto memory = [&] {
    if (groups.has(Group::memory)) {
      notes.timed(Group::memory, [&] { c.memory = read_memory(os, notes.of(Group::memory)); });
    }
  };
  auto cgroup = [&] {
    if (groups.has(Group::cgroup)) notes.timed(Group::cgroup, [&] { c.cgroup = read_cgroup(os, notes.of(Group::cgroup)); });
  };
  // The mounts' statvfs are asked first and answered on the helper threads
  // while the disks and `meanwhile` are read; the filesystems group's time
  // is its own two steps.
  auto storage = [&](auto&& meanwhile) {
    std::optional<FilesystemsReading> filesystems;
    double seconds = 0;
    if (groups.has(Group::filesystems)) {
      notes.timed(Group::filesystems,
                  [&] { filesystems.emplace(os, options, notes.of(Group::filesystems)); });
      seconds = *notes.seconds[static_cast<std::size_t>(Group::filesystems)];
    }
    if (groups.has(Group::disks)) {
      notes.timed(Group::disks, [&] { c.disks = read_disks(os, notes.of(Group::disks)); });
    }
    meanwhile();
    if (filesystems) {
      notes.timed(Group::filesystems, [&] { c.filesystems = filesystems->finish(); });
      *notes.seconds[static_cast<std::size_t>(Group::filesystems)] += seconds;
    }
  };
  auto network = [&] {
    if (groups.has(Group::network)) {
      notes.timed(Group::network, [&] { c.network = read_network(os, notes.of(Group::network)); });
    }
  };
  auto host = [&] {
    if (groups.has(Group::host)) {
      notes.timed(Group::host, [&] { c.host = read_host(os, notes.of(Group::host)); });
    }
  };
  // The process's descriptors are counted before any group is read: a
  // reader's open file counted beside the process's own would make the
  // figure depend on how far the other groups had got.
  std::optional<double> open_fds;
  if (groups.has(Group::process)) open_fds = count_open_fds(os);
  auto processes = [&] {
    if (groups.has(Group::process)) {
      notes.timed(Group::process,
                  [&] { c.process = read_process(os, boot, open_fds, notes.of(Group::process)); });
    }
    if (groups.has(Group::processes)) {
      notes.timed(Group::processes, [&] { c.processes = read_processes(os, boot); });
    }
  };
  if (gathering == Gathering::sequential) {
    cpu();
    memory();
    cgroup();
    storage([] {});
    network();
    host();
    processes();
    notes.move_into(c);
    return c;
  }
  // Each group writes only its own member of the record. The calling
  // thread keeps /proc/stat and the processes, whose start times need its
  // boot time, and makes the JavaScript record afterwards; the readers take
  // the rest in three jobs of about equal cost.
  std::function<void()> jobs[3];
  std::size_t count = 0;
  if (groups.has(Group::cgroup)) jobs[count++] = cgroup;
  if (groups.has(Group::filesystems) || groups.has(Group::disks) || groups.has(Group::memory)) {
    jobs[count++] = [&] { storage(memory); };
  }
  if (groups.has(Group::network) || groups.has(Group::host)) {
    jobs[count++] = [&] {
      network();
      host();
    };
  }
  run_concurrently(std::span(jobs, count), [&] {
    cpu();
    processes();
  });
  notes.move_into(c);
  return c;
}

}  // namespace system_info_counters

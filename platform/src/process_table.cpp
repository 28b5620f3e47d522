#include "platform/process_table.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/stat.h"
#include "platform/pid_stat.h"
#include "platform/pid_status.h"
#include "platform/text.h"

namespace platform {
namespace {

// Linux fixes the clock ticks that `stat` times count in (USER_HZ) at 100
// on every architecture; sysconf only confirms it.
constexpr long kUserHz = 100;

// A process or thread directory: a decimal name that fits 32 bits. The
// kernel gives their type; a file system that gives none is tried anyway.
std::optional<std::uint32_t> id_of(const DirEntry& entry) {
  if (entry.type != DT_DIR && entry.type != DT_UNKNOWN) return std::nullopt;
  const std::string& name = entry.name;
  if (name.empty() || name.size() > 10) return std::nullopt;
  std::uint64_t id = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (id > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(id);
}

// `dir` + "/" + `file` into `out`, capacity reused.
const std::string& join(std::string& out, std::string_view dir, std::string_view file) {
  out.assign(dir);
  out.push_back('/');
  out.append(file);
  return out;
}

}  // namespace

// One reading of proc/: the directory handle, reused buffers and the
// figures every entry's times and sizes are converted with.
class ProcessTable::Reader {
 public:
  explicit Reader(const Os& os, std::optional<std::uint64_t> boot = std::nullopt)
      : os_(os), proc_(os.open_dir("proc")) {
    if (!proc_.is_open()) return;
    boot_time_ = boot ? *boot : boot_time(os);
    long hz = os.sysconf(_SC_CLK_TCK);
    ticks_per_second_ = static_cast<std::uint64_t>(hz > 0 ? hz : kUserHz);
    long page = os.sysconf(_SC_PAGESIZE);
    page_size_ = page > 0 ? static_cast<std::uint64_t>(page) : 0;
  }

  // Every process of proc/, with its thread count where its `stat` gives
  // one (`threads`, in step with `table.entries_`).
  void read_processes(ProcessTable& table, std::vector<std::optional<std::uint64_t>>& threads) {
    if (!proc_.is_open() || !os_.list_dir(proc_, listing_)) return;
    table.entries_.reserve(listing_.size());
    threads.reserve(listing_.size());
    for (const DirEntry& dir : listing_) {
      std::optional<std::uint32_t> pid = id_of(dir);
      if (!pid) continue;
      std::optional<PidStat> stat = read_stat(proc_, join(path_, dir.name, "stat"));
      if (!stat) continue;
      table.entries_.push_back(entry_of(*pid, stat->parent, *stat));
      threads.push_back(stat->threads);
    }
  }

  // The threads of `process` other than its main thread, appended to the
  // table. A process whose `stat` counts one thread has no other: its task
  // directory is not listed.
  void read_threads(ProcessTable& table, std::uint32_t process,
                    std::optional<std::uint64_t> thread_count) {
    if (thread_count == 1u) return;
    Dir task = os_.open_dir_at(proc_, join(path_, std::to_string(process), "task"));
    if (!os_.list_dir(task, tasks_)) return;
    for (const DirEntry& dir : tasks_) {
      std::optional<std::uint32_t> tid = id_of(dir);
      if (!tid || *tid == process) continue;
      std::optional<PidStat> stat = read_stat(task, join(path_, dir.name, "stat"));
      if (stat) table.entries_.push_back(entry_of(*tid, process, *stat));
    }
  }

  // `tid`, which proc/ does not list, when it is a thread of a listed
  // process: proc/<tid>/status names its process, whose task directory
  // holds its `stat`.
  void read_lone_thread(ProcessTable& table, std::uint32_t tid) {
    std::string id = std::to_string(tid);
    if (!os_.read_file_at(proc_, join(path_, id, "status"), text_)) return;
    std::optional<std::uint32_t> process = parse_tgid(text_);
    if (!process || *process == tid || !table.find(*process)) return;
    std::string stat_path = std::to_string(*process) + "/task/" + id + "/stat";
    if (std::optional<PidStat> stat = read_stat(proc_, stat_path)) {
      table.entries_.push_back(entry_of(tid, *process, *stat));
    }
  }

 private:
  std::optional<PidStat> read_stat(const Dir& dir, const std::string& name) {
    if (!os_.read_file_at(dir, name, text_)) return std::nullopt;
    return parse_pid_stat(text_);
  }

  ProcessEntry entry_of(std::uint32_t pid, std::optional<std::uint32_t> parent,
                        const PidStat& stat) const {
    return ProcessEntry{
        .pid = pid,
        .parent = parent,
        .name = std::string(stat.name),
        .start_time = saturating_add(boot_time_, stat.start_ticks / ticks_per_second_),
        .resident = saturating_mul(stat.resident_pages, page_size_),
        .state = stat.state.empty() ? '?' : stat.state.front(),
        .user_ticks = stat.user_ticks,
        .system_ticks = stat.system_ticks,
        .start_ticks = stat.start_ticks,
        .threads = stat.threads,
    };
  }

  const Os& os_;
  Dir proc_;
  std::uint64_t boot_time_ = 0;
  std::uint64_t ticks_per_second_ = kUserHz;
  std::uint64_t page_size_ = 0;
  std::vector<DirEntry> listing_;
  std::vector<DirEntry> tasks_;
  std::string path_;
  std::string text_;
};

ProcessTable ProcessTable::read_tree(const Os& os, std::uint32_t root) {
  ProcessTable table;
  Reader reader(os);
  std::vector<std::optional<std::uint64_t>> threads;
  reader.read_processes(table, threads);
  table.build_index();

  const ProcessEntry* top = table.find(root);
  if (!top) {
    reader.read_lone_thread(table, root);
  } else {
    // The processes of the tree, each once however the parent links run:
    // an identifier reused during the reading can close a loop.
    std::size_t processes = table.entries_.size();
    std::vector<bool> seen(processes, false);
    std::vector<std::uint32_t> pending = {static_cast<std::uint32_t>(table.index_of(*top))};
    seen[pending.front()] = true;
    std::vector<std::uint32_t> tree;
    while (!pending.empty()) {
      std::uint32_t at = pending.back();
      pending.pop_back();
      tree.push_back(at);
      for (std::uint32_t child : table.children(table.entries_[at])) {
        if (!seen[child]) {
          seen[child] = true;
          pending.push_back(child);
        }
      }
    }
    for (std::uint32_t at : tree) reader.read_threads(table, table.entries_[at].pid, threads[at]);
  }
  table.build_index();
  return table;
}

ProcessTable ProcessTable::read_all(const Os& os) {
  ProcessTable table;
  Reader reader(os);
  std::vector<std::optional<std::uint64_t>> threads;
  reader.read_processes(table, threads);
  for (std::size_t i = 0, processes = threads.size(); i < processes; ++i) {
    reader.read_threads(table, table.entries_[i].pid, threads[i]);
  }
  table.build_index();
  return table;
}

ProcessTable ProcessTable::read_processes(const Os& os, std::optional<std::uint64_t> boot_time) {
  ProcessTable table;
  Reader reader(os, boot_time);
  std::vector<std::optional<std::uint64_t>> threads;
  reader.read_processes(table, threads);
  table.build_index();
  return table;
}

void ProcessTable::build_index() {
  std::size_t n = entries_.size();
  by_pid_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    by_pid_[i] = {entries_[i].pid, static_cast<std::uint32_t>(i)};
  }
  std::sort(by_pid_.begin(), by_pid_.end());

  // Counting sort of the entries by parent position: counts, offsets, fill.
  std::vector<std::uint32_t> parent_at(n, UINT32_MAX);
  child_start_.assign(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!entries_[i].parent) continue;
    if (const ProcessEntry* parent = find(*entries_[i].parent)) {
      parent_at[i] = static_cast<std::uint32_t>(index_of(*parent));
      ++child_start_[parent_at[i] + 1];
    }
  }
  for (std::size_t i = 0; i < n; ++i) child_start_[i + 1] += child_start_[i];
  child_list_.resize(child_start_[n]);
  std::vector<std::uint32_t> next(child_start_.begin(), child_start_.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (parent_at[i] != UINT32_MAX) {
      child_list_[next[parent_at[i]]++] = static_cast<std::uint32_t>(i);
    }
  }
}

const ProcessEntry* ProcessTable::find(std::uint32_t pid) const {
  // The first of equal pids holds the lowest position: pairs sort by both.
  auto it = std::lower_bound(by_pid_.begin(), by_pid_.end(),
                             std::pair<std::uint32_t, std::uint32_t>{pid, 0});
  if (it == by_pid_.end() || it->first != pid) return nullptr;
  return &entries_[it->second];
}

std::span<const std::uint32_t> ProcessTable::children(const ProcessEntry& entry) const {
  std::size_t i = index_of(entry);
  return std::span<const std::uint32_t>(child_list_)
      .subspan(child_start_[i], child_start_[i + 1] - child_start_[i]);
}

void read_process_io(const Os& os, const Dir& proc, std::vector<ProcessIo>& out) {
  out.clear();
  std::vector<DirEntry> listing;
  if (!os.list_dir(proc, listing)) return;
  out.reserve(listing.size());
  std::string path, text;
  for (const DirEntry& dir : listing) {
    std::optional<std::uint32_t> pid = id_of(dir);
    if (!pid) continue;
    ProcessIo io{.pid = *pid, .counters = {}};
    if (os.read_file_at(proc, join(path, dir.name, "io"), text)) io.counters = parse_pid_io(text);
    out.push_back(io);
  }
  // proc/ lists processes by pid already; a fixture tree may not.
  auto by_pid = [](const ProcessIo& a, const ProcessIo& b) { return a.pid < b.pid; };
  if (!std::is_sorted(out.begin(), out.end(), by_pid)) std::sort(out.begin(), out.end(), by_pid);
}

}  // namespace platform

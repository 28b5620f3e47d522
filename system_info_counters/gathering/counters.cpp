#include "counters.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "errno_name.h"
#include "reader_threads.h"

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
      .group = std::string(group_),
      .code = std::move(code),
      .path = std::move(path),
  });
}

bool listed_in(const std::vector<std::string>& sorted, std::string_view name) {
  return std::binary_search(sorted.begin(), sorted.end(), name, std::less<>{});
}

const platform::StatFigures& Shared::stat(platform::Source* source) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stat_read_) {
    stat_source_ = platform::read_stat(os_, stat_text_, stat_);
    stat_read_ = true;
  }
  if (source != nullptr) *source = stat_source_;
  return stat_;
}

double Shared::boot_time() {
  std::optional<std::uint64_t> btime = stat().checked.btime;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!boot_known_) {
    if (!btime) {
      platform::StatFigures figures;
      std::string text;
      platform::read_stat(os_, text, figures);
      btime = figures.checked.btime;
    }
    if (!btime) btime = platform::boot_time_from_clocks(os_);
    boot_ = static_cast<double>(btime.value_or(0));
    boot_known_ = true;
  }
  return boot_;
}

double ticks_per_second(const platform::Os& os) {
  long hz = os.sysconf(_SC_CLK_TCK);
  return hz > 0 ? static_cast<double>(hz) : 100.0;
}

namespace {

template <std::size_t... I>
std::array<Failures, sizeof...(I)> each_group(std::index_sequence<I...>) {
  return {Failures(kGroupNames[I])...};
}

// A value made where it stays, from what `make` returns: what answers later
// may hold views into itself, so is neither moved nor copied.
template <class T>
struct InPlace {
  T value;
  template <class Make>
  explicit InPlace(Make make) : value(make()) {}
};

// One call's gathering: the record, and what each group noted while it was
// read, each written only by the job that reads that group.
class Gatherer {
 public:
  Gatherer(const platform::Os& os, Groups groups, const Options& options)
      : os_(os), groups_(groups), options_(options), shared_(os) {}

  // Reads the groups of `job`, in the rows' order; those whose reader
  // answers later are started first and finished last, so that their
  // answers come while the others are read.
  void run(Job job) {
    std::vector<std::function<void()>> finish;
#define SYSTEM_INFO_GROUP_START(name, Part, job_, by_default)                             \
  if (job_ == job) start(Group::name, c_.name, [](Reading& r) { return read_##name(r); }, \
                         finish);
    SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_START)
#undef SYSTEM_INFO_GROUP_START
#define SYSTEM_INFO_GROUP_READ(name, Part, job_, by_default) \
  if (job_ == job) read(Group::name, c_.name, [](Reading& r) { return read_##name(r); });
    SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_READ)
#undef SYSTEM_INFO_GROUP_READ
    for (std::function<void()>& f : finish) f();
  }

  bool has(Group g) const { return groups_.has(g); }
  Shared& shared() { return shared_; }

  Counters take() {
    for (std::size_t i = 0; i < kGroupCount; ++i) {
      for (Failure& f : failures_[i].list()) c_.failures.push_back(std::move(f));
    }
#define SYSTEM_INFO_GROUP_SECONDS_OF(name, Part, job_, by_default) \
  c_.durations.name = seconds_[static_cast<std::size_t>(Group::name)];
    SYSTEM_INFO_COUNTER_GROUPS(SYSTEM_INFO_GROUP_SECONDS_OF)
#undef SYSTEM_INFO_GROUP_SECONDS_OF
    return std::move(c_);
  }

 private:
  template <class Read>
  static constexpr bool answers_later = kAnswersLater<Read>;

  // Times `work` into the seconds of group `g`. The steady clock times our
  // own work; it is no figure of the machine's, so it is not asked through
  // the seam.
  template <class Work>
  void timed(Group g, Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::optional<double>& s = seconds_[static_cast<std::size_t>(g)];
    s = s.value_or(0) + spent;
  }

  Reading reading_of(Group g) {
    return Reading{os_, options_, failures_[static_cast<std::size_t>(g)], shared_};
  }

  template <class Part, class Read>
  void start(Group g, std::optional<Part>& out, Read read,
             std::vector<std::function<void()>>& finish) {
    if constexpr (answers_later<Read>) {
      if (!groups_.has(g)) return;
      using Later = decltype(read(std::declval<Reading&>()));
      auto later = std::make_shared<std::optional<InPlace<Later>>>();
      timed(g, [&] {
        Reading r = reading_of(g);
        later->emplace([&] { return read(r); });
      });
      finish.push_back([this, g, &out, later] { timed(g, [&] { out = (*later)->value.finish(); }); });
    }
  }

  template <class Part, class Read>
  void read(Group g, std::optional<Part>& out, Read read) {
    if constexpr (!answers_later<Read>) {
      if (!groups_.has(g)) return;
      timed(g, [&] {
        Reading r = reading_of(g);
        out = read(r);
      });
    }
  }

  const platform::Os& os_;
  Groups groups_;
  const Options& options_;
  Shared shared_;
  Counters c_;
  std::array<Failures, kGroupCount> failures_ = each_group(std::make_index_sequence<kGroupCount>{});
  std::array<std::optional<double>, kGroupCount> seconds_{};
};

}  // namespace

Counters read_counters(const platform::Os& os, Groups groups, const Options& options,
                       Gathering gathering) {
  Gatherer gatherer(os, groups, options);
  // The process's descriptors are counted before any group is read: a
  // reader's open file counted beside the process's own would make the
  // figure depend on how far the other groups had got.
  if (groups.has(Group::process)) gatherer.shared().open_fds = count_open_fds(os);
  if (gathering == Gathering::sequential) {
    gatherer.run(Job::caller);
    gatherer.run(Job::cgroup);
    gatherer.run(Job::storage);
    gatherer.run(Job::network);
    gatherer.run(Job::tables);
    return gatherer.take();
  }
  // The jobs with a group asked for go to the reader threads; the calling
  // thread reads its own meanwhile, and makes the JavaScript record after.
  std::array<bool, kJobs> busy{};
  for (std::size_t i = 0; i < kGroupCount; ++i) {
    if (groups.has(static_cast<Group>(i))) busy[static_cast<std::size_t>(kGroupJobs[i])] = true;
  }
  std::function<void()> jobs[kJobs];
  std::size_t count = 0;
  for (Job job : {Job::cgroup, Job::storage, Job::network, Job::tables}) {
    if (busy[static_cast<std::size_t>(job)]) jobs[count++] = [&gatherer, job] { gatherer.run(job); };
  }
  run_concurrently(std::span(jobs, count), [&] { gatherer.run(Job::caller); });
  return gatherer.take();
}

}  // namespace system_info_counters

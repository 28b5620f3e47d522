// The space of a mounted file system, from statvfs through the seam, with
// a deadline for the file systems whose statvfs can hang: a network file
// system whose server is gone blocks the call in the kernel, uninterruptibly
// for a hard NFS mount.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os.h"
#include "platform/space.h"

namespace system_info_counters {

// True for a file system type whose statvfs may wait on a server or a
// daemon: network and cluster file systems, FUSE file systems that are
// network clients, and autofs, whose mount points mount on first access.
bool may_hang(std::string_view fs_type);

// What a statvfs gave: the figures, or the errno of its failure, or that it
// did not answer in time.
struct SpaceAnswer {
  enum class Kind { figures, failed, timeout } kind = Kind::timeout;
  int error = 0;
  platform::FileSystemSpace figures;
};

// A question asked on a helper thread: `begin` starts it (or joins the one
// about the same mount already running), `await` waits for its answer until
// a deadline. The process keeps one record of questions that have not
// returned, keyed by mount point and device, for all the threads and
// Node.js environments that load the module: a mount whose question has
// outlived a deadline gets no new question, and no new thread, until the
// first one returns; until then every call answers "timeout" for it at once.
//
// `os` must outlive the question: the live seam lives as long as the
// process; a test waits until `outstanding_questions()` is 0.
class SpaceQuestion {
 public:
  static SpaceQuestion begin(const platform::Os& os, const std::string& mount_point,
                             std::string_view device);
  SpaceAnswer await(std::chrono::steady_clock::time_point deadline);

  struct State;

 private:
  explicit SpaceQuestion(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// statvfs of `mount_point` asked on this thread.
SpaceAnswer ask_directly(const platform::Os& os, const std::string& mount_point);

// Questions asked on helper threads that have not returned, process-wide.
std::size_t outstanding_questions();

// The symbolic name of an errno value ("EACCES"); "errno 123" for a value
// the table lacks.
std::string errno_name(int error);

}  // namespace system_info_counters

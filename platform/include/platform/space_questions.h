// statvfs of many mounts under one deadline. Any file system can stop
// answering (a network server gone, a FUSE daemon stopped, a dying disk),
// and a statvfs of it then blocks in the kernel, perhaps uninterruptibly, so
// no caller asks one on its own thread.
//
// The questions are asked in turn by a helper thread (a few are kept for
// the process and woken per batch) while the caller waits once for the
// whole batch. When the batch makes no progress for a short while, the
// caller wakes another helper for the mounts not yet asked, so one mount
// that hangs delays the others by that while only. At the deadline the
// mounts without an answer are answered "timeout".
//
// A question still blocked after its caller's deadline is remembered,
// process-wide (for every thread and Node.js environment), by mount point
// and device: until it returns, that mount gets no new question, and no
// new thread, and every batch answers it "timeout" at once. A helper that
// comes back from such a question goes idle or ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "platform/os.h"
#include "platform/space.h"

namespace platform {

// One mount to ask: the path given to statvfs and the device that, with it,
// names the mount (a mount point can be mounted over).
struct SpaceQuestion {
  std::string_view mount_point;
  std::string_view device;
};

// What a statvfs gave: the figures, or the errno of its failure, or that it
// did not answer in time.
struct SpaceAnswer {
  enum class Kind { figures, failed, timeout } kind = Kind::timeout;
  int error = 0;
  FileSystemSpace figures;
};

// The statvfs of a list of mounts, asked from the moment it is made, so
// that a caller can do other work meanwhile; `answers` then waits for them
// until the deadline, `timeout` after the start. `questions` must stay as
// they are until then. A helper thread that cannot be started answers the
// mounts it would have asked as failed with EAGAIN.
//
// `os` must outlive every question asked of it, which may outlast the call:
// the live seam lives as long as the process; a test that blocks a
// question waits until `unanswered_space_questions()` is 0 before its seam
// goes.
class SpaceQuestions {
 public:
  SpaceQuestions(const Os& os, std::span<const SpaceQuestion> questions,
                 std::chrono::milliseconds timeout);
  // Waits for the answers, if `answers` was not called.
  ~SpaceQuestions();
  SpaceQuestions(const SpaceQuestions&) = delete;
  SpaceQuestions& operator=(const SpaceQuestions&) = delete;

  // The answer of questions[i] in answers[i] (`answers` is at least as
  // long), by the deadline or soon after. Once only.
  void answers(std::span<SpaceAnswer> answers);

  struct Batch;

 private:
  std::span<const SpaceQuestion> questions_;
  std::chrono::steady_clock::time_point deadline_;
  std::shared_ptr<Batch> batch_;
};

// The same in one step: asks and waits.
void ask_space(const Os& os, std::span<const SpaceQuestion> questions,
               std::chrono::milliseconds timeout, std::span<SpaceAnswer> answers);

// Questions left blocked past their caller's deadline that have not yet
// returned, process-wide.
std::size_t unanswered_space_questions();

}  // namespace platform

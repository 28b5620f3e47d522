// What became of reading a kernel file: its text was read and is in the
// file's format, it could not be read (with the errno of the call that
// failed), or it was read but is not in its format. A reader returns this
// beside its figures, so that a caller can tell "this machine has no such
// figure" from "the read failed".
#pragma once

#include <cerrno>
#include <cstdint>

namespace platform {

struct Source {
  enum class State : std::uint8_t { read, unreadable, malformed };
  State state = State::read;
  int error = 0;  // the errno of the failed call, when unreadable

  static Source read_ok() { return {}; }
  // The failure of the call just made: errno as it stands.
  static Source unreadable_now() { return {State::unreadable, errno != 0 ? errno : EIO}; }
  static Source malformed_text() { return {State::malformed, 0}; }

  bool ok() const { return state == State::read; }
};

}  // namespace platform

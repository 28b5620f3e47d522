// The end of the process for a condition the library treats as impossible.
#pragma once

namespace platform {

// Where a check was made. std::source_location is not available to every
// compiler this library supports (clang 14 with libstdc++ lacks the builtin it
// needs), so this carries the same two facts with the builtins both compilers
// have; as a default argument it names the line of the call.
struct SourceLocation {
  const char* file;
  unsigned line;

  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// Writes "<file>:<line>: <message>" and a line feed to standard error and
// aborts. For checks that well-formed system data cannot fail; an unreadable
// or malformed source is never a reason to call it.
[[noreturn]] void fatal(const char* message, SourceLocation where = SourceLocation::current());

}  // namespace platform

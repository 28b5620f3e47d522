#include "platform/fatal.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace platform {

void fatal(const char* message, SourceLocation where) {
  // to_chars, not printf: no locale, no allocation on the way out.
  char line[16];
  char* end = std::to_chars(line, line + sizeof line - 1, where.line).ptr;
  *end = '\0';
  std::fputs(where.file, stderr);
  std::fputs(":", stderr);
  std::fputs(line, stderr);
  std::fputs(": ", stderr);
  std::fputs(message, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform

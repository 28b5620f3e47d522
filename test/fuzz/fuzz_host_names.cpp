// The host name and the machine field as the kernel hands them over: the
// C library fills the buffer with the input's bytes (with or without a
// terminator) under a limit sysconf gives from the input's first bytes.
// The text kept is valid UTF-8, holds no NUL and fits the buffer.
#include <sys/utsname.h>

#include <cstring>

#include "fake_os.h"
#include "fuzz.h"
#include "platform/host.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  long limit = 0;
  std::memcpy(&limit, input.data(), std::min(input.size(), sizeof limit));
  std::string_view name = input.substr(std::min(input.size(), sizeof limit));

  test::FakeOs os;
  std::size_t buffer = 0;
  os.sysconf_fn = [&](int) { return limit; };
  os.gethostname_fn = [&](char* out, std::size_t len) {
    buffer = len;
    // A name longer than the buffer is cut without a terminator, as POSIX
    // allows (glibc fails instead).
    std::memcpy(out, name.data(), std::min(name.size(), len));
    return 0;
  };
  os.uname_fn = [&](struct utsname* u) {
    std::memcpy(u->machine, name.data(), std::min(name.size(), sizeof u->machine));
    return 0;
  };

  if (std::optional<std::string> host = platform::host_name(os)) {
    check(platform::is_valid_utf8(*host) && host->find('\0') == std::string::npos);
    check(buffer >= 1 && buffer <= 4097 && host->size() <= buffer);
  }
  if (std::optional<std::string> arch = platform::architecture(os)) {
    check(platform::is_valid_utf8(*arch) && arch->find('\0') == std::string::npos);
    check(arch->size() <= sizeof(utsname{}.machine));
  }
}

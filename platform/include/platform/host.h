// The machine's identity as the kernel gives it: host name and
// architecture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The kernel's host name (not /etc/hostname), from gethostname into a buffer
// one byte longer than sysconf(_SC_HOST_NAME_MAX) (64 when sysconf fails, at
// most 4096), so that a name of the full length still has room for its
// terminator. The text runs to the first zero byte. Nothing when the call
// fails or the name is not valid UTF-8.
std::optional<std::string> host_name(const Os& os);

// The machine field of uname: the text to its first zero byte, at most the
// field's 65 bytes. Nothing when uname fails or the text is not valid UTF-8.
std::optional<std::string> architecture(const Os& os);

}  // namespace platform

/*
 * Translates an errno value into its symbolic name by searching a fixed table, with the number
 * itself as the fallback so that no error goes unnamed.
 */
#include "errno_name.h"

#include <cerrno>
#include <string_view>
#include <utility>

namespace system_info_counters {

std::string errno_name(int error) {
  // The values come from the platform's own macros, so the table holds whatever numbers the
  // platform assigns.
  static constexpr std::pair<int, std::string_view> kNames[] = {
      {EPERM, "EPERM"},           {ENOENT, "ENOENT"},         {EINTR, "EINTR"},
      {EIO, "EIO"},               {ENXIO, "ENXIO"},           {EBADF, "EBADF"},
      {EAGAIN, "EAGAIN"},         {ENOMEM, "ENOMEM"},         {EACCES, "EACCES"},
      {EFAULT, "EFAULT"},         {EBUSY, "EBUSY"},           {ENODEV, "ENODEV"},
      {ENOTDIR, "ENOTDIR"},       {EINVAL, "EINVAL"},         {ENAMETOOLONG, "ENAMETOOLONG"},
      {ENOSYS, "ENOSYS"},         {ELOOP, "ELOOP"},           {ENOLINK, "ENOLINK"},
      {EOVERFLOW, "EOVERFLOW"},   {ENOTCONN, "ENOTCONN"},     {ESHUTDOWN, "ESHUTDOWN"},
      {ETIMEDOUT, "ETIMEDOUT"},   {ECONNREFUSED, "ECONNREFUSED"}, {EHOSTDOWN, "EHOSTDOWN"},
      {EHOSTUNREACH, "EHOSTUNREACH"}, {ESTALE, "ESTALE"},     {EREMOTEIO, "EREMOTEIO"},
      {ENOTSUP, "ENOTSUP"},       {ECONNRESET, "ECONNRESET"}, {ENETDOWN, "ENETDOWN"},
      {ENETUNREACH, "ENETUNREACH"}, {ENOKEY, "ENOKEY"},       {EKEYEXPIRED, "EKEYEXPIRED"},
      {EMFILE, "EMFILE"},         {ENFILE, "ENFILE"},         {EFBIG, "EFBIG"},
  };
  // The first match wins. Where two macros share a value, the name listed here is the one
  // reported: on Linux, EWOULDBLOCK comes out as "EAGAIN".
  for (const auto& [value, name] : kNames) {
    if (value == error) return std::string(name);
  }
  return "errno " + std::to_string(error);
}

}  // namespace system_info_counters

// Reading the one-value attribute files of sysfs trees (sys/class/...,
// sys/devices/...) that several readers share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The first failure met while reading a tree of attributes: the source
// becomes unreadable (with the errno of the failed read) or malformed, and
// a later failure does not replace the first.
struct FirstFailure {
  Source source;
  void unreadable() {
    if (source.ok()) source = Source::unreadable_now();
  }
  void malformed() {
    if (source.ok()) source = Source::malformed_text();
  }
};

// The attribute `name` of the open directory `dir` read into `text` and
// trimmed of the line feed and blanks around it; nothing when it cannot be
// read (errno saying why) or holds only blanks.
std::optional<std::string_view> read_attribute(const Os& os, const Dir& dir, std::string_view name,
                                               std::string& text);

// The digits after `prefix` of a directory name such as "mc0" or
// "csrow12", as a number: nothing unless all of the rest is digits.
std::optional<std::uint64_t> numbered_name(std::string_view name, std::string_view prefix);

// The names of the entries of `dir`, sorted; none, noting the failure in
// `failure`, when it cannot be listed.
std::vector<std::string> sorted_names(const Os& os, const Dir& dir, FirstFailure& failure);

}  // namespace platform

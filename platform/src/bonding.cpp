/*
 * Lists the bonding masters and, for each, its slaves with their link status. bonding_masters
 * gives the master names, each master's bonding/slaves gives the slave names, and the status is
 * read through the master's link to the slave. A kernel without bonding_masters gives an empty,
 * good result.
 */
#include "platform/bonding.h"

#include <cerrno>

#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {

std::vector<std::string_view> parse_bonding_names(std::string_view text) {
  std::vector<std::string_view> names;
  for (std::string_view word = take_word(text); !word.empty(); word = take_word(text)) {
    names.push_back(word);
  }
  return names;
}

Source read_bonding(const Os& os, std::vector<BondingMaster>& out) {
  out.clear();
  std::string masters;
  if (!os.read_file("sys/class/net/bonding_masters", masters)) {
    return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  }
  FirstFailure failure;
  // Kept apart from text: the slave names are views into this buffer while text is overwritten by
  // each status read.
  std::string slaves;
  std::string text;
  for (std::string_view master : parse_bonding_names(masters)) {
    Dir dir = os.open_dir("sys/class/net/" + std::string(master));
    if (!dir.is_open() || !os.read_file_at(dir, "bonding/slaves", slaves)) {
      failure.unreadable();
      continue;
    }
    BondingMaster m;
    m.name = std::string(master);
    for (std::string_view slave : parse_bonding_names(slaves)) {
      BondingSlave s;
      s.name = std::string(slave);
      Dir link = os.open_dir_at(dir, "lower_" + s.name);
      // The link to a slave may carry either prefix; the second is tried only when the first does
      // not exist.
      if (!link.is_open() && errno == ENOENT) link = os.open_dir_at(dir, "slave_" + s.name);
      std::optional<std::string_view> status =
          link.is_open() ? read_attribute(os, link, "bonding_slave/mii_status", text) : std::nullopt;
      if (status) {
        s.mii_status = std::string(*status);
      } else {
        // The slave is still listed, its status left unset.
        failure.unreadable();
      }
      m.slaves.push_back(std::move(s));
    }
    out.push_back(std::move(m));
  }
  return failure.source;
}

}  // namespace platform

/*
 * Gathers the Fibre Channel hosts listed under /sys/class/fc_host, each with its attributes as
 * text and its statistics as numbers. read_fc_hosts opens the hosts in name order and calls
 * read_statistics for each one, and both share one text buffer and one FirstFailure. A host or
 * counter that fails is skipped and noted while the others are still read, so the list can be
 * partly filled when the result is an error.
 */
#include "platform/fc_host.h"

#include <algorithm>
#include <cerrno>

#include "platform/hex.h"
#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {

std::optional<std::uint64_t> parse_fc_counter(std::string_view text) {
  text = trim(text);
  // Counters are hexadecimal: 0x1a gives 26, and a number without the prefix is refused, not read
  // as decimal.
  if (!text.starts_with("0x")) return std::nullopt;
  return parse_hex_u64(text.substr(2));
}

namespace {

// Text order, so host10 comes before host2.
void sort_by_name(std::vector<DirEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
}

// The counters of the host's statistics/ directory, if it has one.
void read_statistics(const Os& os, const Dir& host, FcHost& into, std::string& text, FirstFailure& failure) {
  Dir dir = os.open_dir_at(host, "statistics");
  if (!dir.is_open()) {
    // A host without the directory simply has no statistics; another reason for the failed open is
    // noted.
    if (errno != ENOENT) failure.unreadable();
    return;
  }
  std::vector<DirEntry> entries;
  if (!os.list_dir(dir, entries)) {
    failure.unreadable();
    return;
  }
  sort_by_name(entries);
  for (const DirEntry& e : entries) {
    // Written to, to zero the counters; it has nothing to read.
    if (e.name == "reset_statistics") continue;
    if (!os.read_file_at(dir, e.name, text)) {
      failure.unreadable();
      continue;
    }
    std::optional<std::uint64_t> value = parse_fc_counter(text);
    if (!value) {
      failure.malformed();
      continue;
    }
    if (*value == UINT64_MAX) continue;  // not counted by the driver
    into.statistics.emplace_back(e.name, *value);
  }
}

}  // namespace

Source read_fc_hosts(const Os& os, std::vector<FcHost>& out) {
  out.clear();
  Dir cls = os.open_dir("sys/class/fc_host");
  if (!cls.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  std::vector<DirEntry> entries;
  if (!os.list_dir(cls, entries)) return Source::unreadable_now();
  sort_by_name(entries);
  FirstFailure failure;
  std::string text;
  for (DirEntry& e : entries) {
    Dir dir = os.open_dir_at(cls, e.name);
    if (!dir.is_open()) {
      failure.unreadable();
      continue;
    }
    FcHost h;
    // The name is moved out only after the open above has used it.
    h.name = std::move(e.name);
    auto attribute = [&](std::string_view name) -> std::optional<std::string> {
      // An attribute without a result stays empty and is not noted in failure. The word is copied
      // out before the next read reuses text.
      std::optional<std::string_view> word = read_attribute(os, dir, name, text);
      if (!word) return std::nullopt;
      return std::string(*word);
    };
    h.speed = attribute("speed");
    h.port_state = attribute("port_state");
    h.port_type = attribute("port_type");
    h.symbolic_name = attribute("symbolic_name");
    h.node_name = attribute("node_name");
    h.port_id = attribute("port_id");
    h.port_name = attribute("port_name");
    h.fabric_name = attribute("fabric_name");
    h.dev_loss_tmo = attribute("dev_loss_tmo");
    h.supported_classes = attribute("supported_classes");
    h.supported_speeds = attribute("supported_speeds");
    read_statistics(os, dir, h, text, failure);
    out.push_back(std::move(h));
  }
  return failure.source;
}

}  // namespace platform

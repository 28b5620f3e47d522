/*
 * Parses the socket counts of proc/net/sockstat and proc/net/sockstat6, where each line is a
 * protocol followed by key and value pairs. Every pair becomes a field of its own, appended to the
 * caller's vector. Protocol and key are views into the text buffer, so the two files need separate
 * buffers if both results are kept.
 */
#include "platform/net_sockstat.h"

#include <optional>

#include "platform/text.h"

namespace platform {
namespace {

// One line's pairs onto `out`; false, `out` as it was, when it is no such line.
bool parse_line(std::string_view line, std::vector<SockstatField>& out) {
  std::string_view protocol = take_word(line);
  if (protocol.size() < 2 || !protocol.ends_with(':')) return false;
  protocol.remove_suffix(1);
  std::size_t before = out.size();
  // "TCP: inuse 5 orphan 0" gives two fields, both with the protocol "TCP".
  while (true) {
    std::string_view key = take_word(line);
    if (key.empty()) break;
    std::optional<std::uint64_t> value = parse_u64(take_word(line));
    if (!value) {
      out.resize(before);
      return false;
    }
    out.push_back(SockstatField{protocol, key, *value});
  }
  // A protocol with no pairs is an error, not an empty line.
  if (out.size() == before) return false;
  return true;
}

Source read_sockstat(const Os& os, std::string_view path, std::string& text,
                     std::vector<SockstatField>& out) {
  if (!os.read_file(path, text)) return Source::unreadable_now();
  // Fields may be there from an earlier file, so a file that adds none is malformed even when
  // every line passed.
  std::size_t before = out.size();
  bool whole = parse_net_sockstat(text, out);
  return whole && out.size() > before ? Source::read_ok() : Source::malformed_text();
}

}  // namespace

bool parse_net_sockstat(std::string_view text, std::vector<SockstatField>& out) {
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (trim(line).empty()) continue;
    // Stops at the first bad line; the fields of the lines before it remain.
    if (!parse_line(line, out)) return false;
  }
  return true;
}

Source read_net_sockstat(const Os& os, std::string& text, std::vector<SockstatField>& out) {
  return read_sockstat(os, "proc/net/sockstat", text, out);
}

Source read_net_sockstat6(const Os& os, std::string& text, std::vector<SockstatField>& out) {
  return read_sockstat(os, "proc/net/sockstat6", text, out);
}

}  // namespace platform

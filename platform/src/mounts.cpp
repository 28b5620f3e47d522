/*
 * Reads the mount table from proc/mounts and parses single lines of the mountinfo layout. For
 * proc/mounts each line is split into blank-separated fields, and only then are the octal escapes
 * in a field decoded, since a decoded blank would otherwise split it. The encoder is the inverse
 * of that decoding. Lines without a mount point are skipped, and the caller can learn through a
 * Source whether the table was readable.
 */
#include "platform/mounts.h"

#include "platform/text.h"

namespace platform {

std::string decode_mount_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Three characters must follow the backslash; a shorter tail is copied as it is.
    if (text[i] == '\\' && i + 3 < text.size()) {
      std::string_view code = text.substr(i + 1, 3);
      // '\0' marks a code outside these four, whose backslash is then copied literally.
      char decoded = code == "040" ? ' ' : code == "011" ? '\t' : code == "012" ? '\n'
                   : code == "134" ? '\\' : '\0';
      if (decoded != '\0') {
        out.push_back(decoded);
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string encode_mount_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The backslash must be escaped too, or a literal "\040" would decode to a blank. It becomes
    // "\134040", which decodes back to "\040" because the decoder does not rescan its output.
    const char* code = c == ' ' ? "\\040" : c == '\t' ? "\\011" : c == '\n' ? "\\012"
                     : c == '\\' ? "\\134" : nullptr;
    if (code) {
      out.append(code);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace {

constexpr bool is_separator(char c) { return c == ' ' || c == '\t'; }

// Splits off the next field, skipping the separators before it.
std::string_view take_field(std::string_view& line) {
  std::size_t start = 0;
  while (start < line.size() && is_separator(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !is_separator(line[end])) ++end;
  std::string_view field = line.substr(start, end - start);
  // The separator after the field stays in the line for the next call to skip. At the end of the
  // line each further call gives an empty field.
  line.remove_prefix(end);
  return field;
}

// True when the comma-separated `list` holds `item` exactly.
bool has_option(std::string_view list, std::string_view item) {
  // Whole items are compared, so "errors=remount-ro" does not count as "ro".
  while (!list.empty()) {
    if (take_until(list, ',') == item) return true;
  }
  return false;
}

}  // namespace

std::optional<MountEntry> parse_mounts_line(std::string_view line) {
  std::string_view device = take_field(line);
  std::string_view mount_point = take_field(line);
  // Only the mount point is required: a missing type or options field becomes an empty string, and
  // read_only is then false.
  if (mount_point.empty()) return std::nullopt;
  MountEntry m;
  m.device = decode_mount_escapes(device);
  m.mount_point = decode_mount_escapes(mount_point);
  m.type = decode_mount_escapes(take_field(line));
  m.options = decode_mount_escapes(take_field(line));
  m.read_only = has_option(m.options, "ro");
  return m;
}

std::vector<MountEntry> read_mounts(const Os& os) {
  Source ignored;
  return read_mounts(os, ignored);
}

std::vector<MountEntry> read_mounts(const Os& os, Source& source) {
  // The buffer keeps its capacity between calls on the same thread. The next call overwrites it,
  // so entries hold decoded strings of their own.
  thread_local std::string text;
  std::vector<MountEntry> mounts;
  if (!os.read_file("proc/mounts", text)) {
    source = Source::unreadable_now();
    return mounts;
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    if (std::optional<MountEntry> m = parse_mounts_line(take_line(rest))) {
      mounts.push_back(std::move(*m));
    }
  }
  // An empty or blank table is a good read with no mounts; text without one usable line is
  // malformed.
  source = mounts.empty() && !trim(text).empty() ? Source::malformed_text() : Source::read_ok();
  return mounts;
}

std::optional<MountinfoEntry> parse_mountinfo_line(std::string_view line) {
  std::string_view fields[6];
  for (std::string_view& field : fields) {
    if (line.empty()) return std::nullopt;
    field = take_until(line, ' ');
  }
  // Optional fields, as many as there are, end at a lone "-".
  while (!line.empty() && take_until(line, ' ') != "-") {
  }
  // Reached with nothing left when the "-" is missing or ends the line, so there is no type to
  // take. Unlike the fields of proc/mounts, those stored below keep their escapes.
  if (line.empty()) return std::nullopt;
  MountinfoEntry m;
  m.root = fields[3];
  m.mount_point = fields[4];
  m.type = take_until(line, ' ');
  take_until(line, ' ');  // source
  m.super_options = take_until(line, ' ');
  return m;
}

}  // namespace platform

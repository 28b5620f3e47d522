#include "platform/mounts.h"

#include "platform/text.h"

namespace platform {

std::string decode_mount_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      std::string_view code = text.substr(i + 1, 3);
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

std::optional<MountinfoEntry> parse_mountinfo_line(std::string_view line) {
  std::string_view fields[6];
  for (std::string_view& field : fields) {
    if (line.empty()) return std::nullopt;
    field = take_until(line, ' ');
  }
  // Optional fields, as many as there are, end at a lone "-".
  while (!line.empty() && take_until(line, ' ') != "-") {
  }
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

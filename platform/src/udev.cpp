/*
 * Reads a block device's udev record by its device number and splits the text into key and value
 * pairs that can be looked up by key.
 */
#include "platform/udev.h"

#include <charconv>

#include "platform/text.h"

namespace platform {

void parse_udev_properties(std::string_view text, std::vector<UdevProperty>& out) {
  out.clear();
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (!line.starts_with("E:")) continue;
    line.remove_prefix(2);
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    // The first equals sign ends the key, so "E:A=b=c" gives "A" and "b=c".
    out.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
}

std::string_view udev_property(const std::vector<UdevProperty>& properties, std::string_view key) {
  for (const auto& [k, v] : properties) {
    if (k == key) return v;
  }
  // An absent key and an empty value look the same to the caller.
  return {};
}

Dir open_udev_data(const Os& os) { return os.open_dir("run/udev/data"); }

bool read_udev_block_device(const Os& os, const Dir& data, std::uint64_t major, std::uint64_t minor,
                            std::string& text) {
  if (!data.is_open()) return false;
  // "b" + two 20-digit numbers + ":".
  char name[48] = {'b'};
  char* end = name + sizeof name;
  auto [colon, ec] = std::to_chars(name + 1, end, major);
  // The digits may end exactly at the buffer's end, so room for the colon is checked before it is
  // written; 8 and 1 give "b8:1".
  if (ec != std::errc{} || colon == end) return false;
  *colon = ':';
  auto [last, ec2] = std::to_chars(colon + 1, end, minor);
  if (ec2 != std::errc{}) return false;
  return os.read_file_at(data, std::string_view(name, static_cast<std::size_t>(last - name)), text);
}

}  // namespace platform

#include "platform/net_class.h"

#include "platform/text.h"

namespace platform {

std::optional<std::string_view> parse_attribute_word(std::string_view text) {
  std::string_view word = trim(text);
  if (word.empty()) return std::nullopt;
  return word;
}

std::optional<bool> parse_carrier(std::string_view text) {
  std::optional<std::string_view> word = parse_attribute_word(text);
  if (word == "1") return true;
  if (word == "0") return false;
  return std::nullopt;
}

std::optional<std::uint64_t> parse_speed(std::string_view text) {
  std::optional<std::string_view> word = parse_attribute_word(text);
  if (!word) return std::nullopt;
  return parse_u64(*word);
}

LinkState read_link_state(const Os& os, const Dir& net, std::string_view device,
                          std::string& text) {
  LinkState state;
  Dir dir = os.open_dir_at(net, device);
  if (!dir.is_open()) return state;
  auto word = [&](std::string_view name) -> std::optional<std::string_view> {
    if (!os.read_file_at(dir, name, text)) return std::nullopt;
    return parse_attribute_word(text);
  };
  if (auto w = word("operstate")) state.operstate = std::string(*w);
  if (os.read_file_at(dir, "carrier", text)) state.carrier = parse_carrier(text);
  if (auto w = word("mtu")) state.mtu = parse_u64(*w);
  if (os.read_file_at(dir, "speed", text)) state.speed_mbps = parse_speed(text);
  if (auto w = word("address")) state.address = std::string(*w);
  return state;
}

}  // namespace platform

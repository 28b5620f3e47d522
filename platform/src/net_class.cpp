/*
 * Parses the small text files that describe a network interface and gathers them into one
 * LinkState. The parsers trim the text and give no value for empty or unparsable input.
 * read_link_state opens the device's directory once and reads each attribute relative to it,
 * through a single buffer supplied by the caller. A failed attribute leaves only its own field
 * unset.
 */
#include "platform/net_class.h"

#include <charconv>

#include "platform/text.h"

namespace platform {

// The word is a view into the text given, valid only as long as that text is unchanged.
std::optional<std::string_view> parse_attribute_word(std::string_view text) {
  std::string_view word = trim(text);
  if (word.empty()) return std::nullopt;
  return word;
}

std::optional<std::uint64_t> parse_attribute_number(std::string_view text) {
  std::optional<std::string_view> word = parse_attribute_word(text);
  if (!word) return std::nullopt;
  // Only a "0x" or "0X" prefix selects base 16, so "0x1003" gives 4099 while "1003" is read as
  // decimal.
  if (!word->starts_with("0x") && !word->starts_with("0X")) return parse_u64(*word);
  std::string_view digits = word->substr(2);
  // A bare "0x" is no number.
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars takes no sign in base 16 but would take a second "0x" as
  // digits up to the 'x': the whole rest must be consumed.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<bool> parse_carrier(std::string_view text) {
  std::optional<std::string_view> word = parse_attribute_word(text);
  // An empty optional equals neither literal, so blank text ends as no value, like any other word.
  if (word == "1") return true;
  if (word == "0") return false;
  return std::nullopt;
}

std::optional<std::uint64_t> parse_speed(std::string_view text) {
  std::optional<std::string_view> word = parse_attribute_word(text);
  if (!word) return std::nullopt;
  return parse_u64(*word);
}

std::optional<std::int64_t> parse_signed_speed(std::string_view text) {
  std::optional<std::string_view> word = parse_attribute_word(text);
  if (!word) return std::nullopt;
  std::int64_t value = 0;
  // from_chars takes a leading minus but no plus, and stops at the first character that is no
  // digit. The check on end refuses such a remainder.
  auto [end, ec] = std::from_chars(word->data(), word->data() + word->size(), value);
  if (ec != std::errc{} || end != word->data() + word->size()) return std::nullopt;
  return value;
}

LinkState read_link_state(const Os& os, const Dir& net, std::string_view device,
                          std::string& text) {
  LinkState state;
  Dir dir = os.open_dir_at(net, device);
  // Without the directory the state goes back as constructed, with no attribute tried.
  if (!dir.is_open()) return state;
  // Each read reuses the same buffer, so a result must be parsed or copied before the next one.
  // That is why word returns a string and not a view.
  auto read = [&](std::string_view name) { return os.read_file_at(dir, name, text); };
  auto word = [&](std::string_view name) -> std::optional<std::string> {
    if (!read(name)) return std::nullopt;
    std::optional<std::string_view> w = parse_attribute_word(text);
    return w ? std::optional<std::string>(*w) : std::nullopt;
  };
  auto number = [&](std::string_view name) -> std::optional<std::uint64_t> {
    if (!read(name)) return std::nullopt;
    return parse_attribute_number(text);
  };
  state.operstate = word("operstate");
  if (read("carrier")) state.carrier = parse_carrier(text);
  state.mtu = number("mtu");
  if (read("speed")) {
    state.speed = parse_signed_speed(text);
    // A negative speed such as -1 is kept in speed as read, but speed_mbps stays unset, since the
    // cast would turn it into a huge number.
    if (state.speed && *state.speed >= 0) state.speed_mbps = static_cast<std::uint64_t>(*state.speed);
  }
  state.address = word("address");
  state.broadcast = word("broadcast");
  state.duplex = word("duplex");
  // An alias that is not set reads as an empty line, which is a value.
  if (read("ifalias")) state.ifalias = std::string(trim(text));
  state.addr_assign_type = number("addr_assign_type");
  state.carrier_changes = number("carrier_changes");
  state.carrier_up_count = number("carrier_up_count");
  state.carrier_down_count = number("carrier_down_count");
  state.dev_id = number("dev_id");
  state.dormant = number("dormant");
  state.flags = number("flags");
  state.ifindex = number("ifindex");
  state.iflink = number("iflink");
  state.link_mode = number("link_mode");
  state.name_assign_type = number("name_assign_type");
  state.netdev_group = number("netdev_group");
  state.type = number("type");
  state.tx_queue_len = number("tx_queue_len");
  state.rx_nohandler = number("statistics/rx_nohandler");
  return state;
}

}  // namespace platform

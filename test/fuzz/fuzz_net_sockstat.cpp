// /proc/net/sockstat(6): the pairs of a whole text are, in order, every
// line's keys with the digits of the words after them, the protocol the
// line's first word without its ':'; a broken line adds none.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/net_sockstat.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::SockstatField> fields;
  bool whole = platform::parse_net_sockstat(input, fields);
  std::size_t at = 0;
  bool broken = false;
  for (std::string_view line : all_lines(input)) {
    std::vector<std::string_view> words = all_words(line);
    if (words.empty()) continue;
    std::string_view protocol = words[0];
    broken = protocol.size() < 2 || protocol.back() != ':' || words.size() < 3 || words.size() % 2 == 0;
    for (std::size_t w = 2; !broken && w < words.size(); w += 2) broken = !digits_of(words[w]);
    if (broken) break;
    protocol.remove_suffix(1);
    for (std::size_t w = 1; w < words.size(); w += 2, ++at) {
      check(at < fields.size());
      check(fields[at].protocol.data() == protocol.data() && fields[at].protocol == protocol);
      check(fields[at].key.data() == words[w].data() && fields[at].key == words[w]);
      check(fields[at].value == *digits_of(words[w + 1]));
    }
  }
  check(whole == !broken);
  check(fields.size() == at);
}

// /proc/net/snmp6: each counter is a line's first word split after its
// first '6', both parts pieces of the input, its value the line's second
// word; the text is whole when every line holding more than blanks is two
// such words.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/net_snmp6.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::NetStatField> fields;
  bool whole = platform::parse_net_snmp6(input, fields);
  std::size_t at = 0;
  bool broken = false;
  for (std::string_view line : all_lines(input)) {
    std::vector<std::string_view> words = all_words(line);
    if (words.empty()) continue;
    if (words.size() != 2 || !signed_of(words[1])) {
      broken = true;
      break;
    }
    std::size_t six = words[0].find('6');
    if (six == std::string_view::npos || six + 1 == words[0].size()) continue;
    check(at < fields.size());
    const platform::NetStatField& f = fields[at++];
    check(f.prefix.data() == words[0].data() && f.prefix.size() == six + 1);
    check(f.name.data() == words[0].data() + six + 1 && f.name.size() == words[0].size() - six - 1);
    check(f.value == *signed_of(words[1]));
  }
  check(whole == !broken);
  check(fields.size() == at);
}

// /proc/net/snmp and /proc/net/netstat: the counters of a whole text are, in
// order, the names of every header line with the values of the line after
// it, the prefix a piece of the input followed by ':'; a text that is not
// whole keeps only whole pairs, in order, before the broken one.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/net_snmp.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::NetStatField> fields;
  bool whole = platform::parse_net_snmp(input, fields);
  std::vector<std::string_view> lines;
  for (std::string_view line : all_lines(input)) {
    if (!all_words(line).empty()) lines.push_back(line);
  }
  std::size_t at = 0;
  bool broken = false;
  for (std::size_t i = 0; i < lines.size() && !broken; i += 2) {
    std::vector<std::string_view> names = all_words(lines[i]);
    std::vector<std::string_view> values =
        i + 1 < lines.size() ? all_words(lines[i + 1]) : std::vector<std::string_view>{};
    std::string_view prefix = names[0];
    broken = prefix.size() < 2 || prefix.back() != ':' || values.empty() || values[0] != prefix ||
             names.size() != values.size();
    for (std::size_t w = 1; !broken && w < values.size(); ++w) broken = !signed_of(values[w]);
    if (broken) break;
    prefix.remove_suffix(1);
    for (std::size_t w = 1; w < names.size(); ++w, ++at) {
      check(at < fields.size());
      check(fields[at].prefix.data() == prefix.data() && fields[at].prefix == prefix);
      check(fields[at].name.data() == names[w].data() && fields[at].name == names[w]);
      check(fields[at].value == *signed_of(values[w]));
    }
  }
  check(whole == !broken);
  check(fields.size() == at);
}

// /proc/net/softnet_stat: an entry per line holding words, exactly when
// every such line is three or more hexadecimal words, each entry its line's
// first three.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/softnet_stat.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::SoftnetStat> out;
  bool ok = platform::parse_softnet_stat(input, out);
  std::vector<std::vector<std::string_view>> rows;
  bool expected_ok = true;
  for (std::string_view line : all_lines(input)) {
    std::vector<std::string_view> words = all_words(line);
    if (words.empty()) continue;
    if (words.size() < 3) expected_ok = false;
    for (std::string_view w : words) expected_ok = expected_ok && hex_of(w).has_value();
    rows.push_back(words);
  }
  check(ok == expected_ok);
  if (!ok) {
    check(out.empty());
    return;
  }
  check(out.size() == rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    check(out[i].processed == *hex_of(rows[i][0]));
    check(out[i].dropped == *hex_of(rows[i][1]));
    check(out[i].time_squeezed == *hex_of(rows[i][2]));
  }
}

// /proc/net/stat/nf_conntrack: sums exactly when the header names every
// wanted column and every later line holding words has the header's width
// of hexadecimal words; each sum the saturating total of its column, found
// by name.
#include <array>

#include "fuzz.h"
#include "kernel_words.h"
#include "platform/nf_conntrack_stat.h"

void fuzz::one_input(std::string_view input) {
  std::optional<platform::ConntrackStat> s = platform::parse_nf_conntrack_stat(input);
  std::vector<std::string_view> lines = all_lines(input);
  const std::array<std::string_view, 8> names = {"found", "invalid", "ignore", "insert",
                                                 "insert_failed", "drop", "early_drop", "search_restart"};
  std::array<std::size_t, 8> at{};
  std::array<std::uint64_t, 8> sums{};
  std::vector<std::string_view> header = lines.empty() ? std::vector<std::string_view>{} : all_words(lines[0]);
  bool ok = true;
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::size_t i = 0;
    while (i < header.size() && header[i] != names[n]) ++i;
    ok = ok && i < header.size();
    at[n] = i;
  }
  for (std::size_t l = 1; ok && l < lines.size(); ++l) {
    std::vector<std::string_view> words = all_words(lines[l]);
    if (words.empty()) continue;
    ok = words.size() == header.size();
    for (std::size_t w = 0; ok && w < words.size(); ++w) ok = hex_of(words[w]).has_value();
    for (std::size_t n = 0; ok && n < names.size(); ++n) sums[n] = add_stuck(sums[n], *hex_of(words[at[n]]));
  }
  check(s.has_value() == ok);
  if (s) {
    const std::array<std::uint64_t, 8> got = {s->found, s->invalid, s->ignore, s->insert,
                                              s->insert_failed, s->drop, s->early_drop, s->search_restart};
    check(got == sums);
  }
}

// /proc/net/rpc/nfs and nfsd: a line parsed per line holding words, each
// its name and the decimals after it (the thread line's first two, a
// procedure line's after its count), exactly when every such line has them
// and every procedure line's count is right.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/rpc_stats.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::RpcStatsLine> out;
  bool ok = platform::parse_rpc_stats(input, out);
  std::vector<std::pair<std::string_view, std::vector<std::uint64_t>>> want;
  bool expected_ok = true;
  for (std::string_view line : all_lines(input)) {
    std::vector<std::string_view> words = all_words(line);
    if (words.empty()) continue;
    std::size_t last = words.front() == "th" ? std::min<std::size_t>(words.size(), 3) : words.size();
    std::vector<std::uint64_t> values;
    for (std::size_t i = 1; i < last; ++i) {
      std::optional<std::uint64_t> v = digits_of(words[i]);
      if (!v) expected_ok = false;
      values.push_back(v.value_or(0));
    }
    if (values.empty()) expected_ok = false;
    if (expected_ok && words.front().starts_with("proc")) {
      if (values.front() != values.size() - 1) expected_ok = false;
      values.erase(values.begin());
    }
    want.emplace_back(words.front(), std::move(values));
  }
  check(ok == expected_ok);
  if (!ok) {
    check(out.empty());
    return;
  }
  check(out.size() == want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    check(out[i].name == want[i].first);
    check(inside(out[i].name, input));
    check(out[i].values == want[i].second);
  }
}

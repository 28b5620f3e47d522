// /proc/mdstat: at most an array per line, every name a view into the
// input starting its own unindented line, each component's slot the digits
// in its brackets, the member status of 'U' and '_' only, and a sync's
// counts only while it is not waiting.
#include "fuzz.h"
#include "platform/mdstat.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::MdArray> arrays = platform::parse_mdstat(input);
  std::size_t lines = 1;
  for (char c : input) lines += c == '\n';
  check(arrays.size() <= lines);
  for (const platform::MdArray& a : arrays) {
    check(!a.name.empty() && inside(a.name, input));
    // The name begins a line.
    std::size_t at = static_cast<std::size_t>(a.name.data() - input.data());
    check(at == 0 || input[at - 1] == '\n');
    for (char c : a.name) check(!platform::is_space(c));
    check(inside(a.personality, input));
    check(a.personality.find('[') == std::string_view::npos);
    for (const platform::MdComponent& c : a.components) {
      check(!c.name.empty() && inside(c.name, input));
      std::string_view after = input.substr(static_cast<std::size_t>(c.name.data() - input.data()) +
                                            c.name.size());
      check(!after.empty() && after.front() == '[');
      std::string_view digits = after.substr(1, after.find(']') - 1);
      check(digits_of(digits) == c.slot);
    }
    check(inside(a.member_status, input));
    check(a.member_status.find_first_not_of("U_") == std::string_view::npos);
    check(a.raid_disks.has_value() == a.working_disks.has_value());
    if (!a.member_status.empty()) check(a.raid_disks.has_value());
    if (a.sync) {
      check(!a.sync->action.empty() && inside(a.sync->action, input));
      if (a.sync->waiting) check(!a.sync->done && !a.sync->total);
    }
  }
}

// /proc/meminfo: every line parsed has a key inside the text and its value
// the digits of the first word after the colon, the facet's read of its
// nine keys alone gives the figures of the full parse, and through the
// memory facet the figures add up and the swap figures come all
// together or not at all.
#include <string>

#include "fake_os.h"
#include "fuzz.h"
#include "platform/meminfo.h"
#include "platform/text.h"
#include "system_info_core/memory.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::MeminfoLine> lines;
  platform::parse_meminfo(input, lines);
  if (!platform::is_valid_utf8(input)) check(lines.empty());
  for (const platform::MeminfoLine& line : lines) {
    check(inside(line.key, input));
    check(line.key.find(':') == std::string_view::npos && line.key.find('\n') == std::string_view::npos);
    // The key is a view of its own line: what follows its colon.
    std::string_view after = input.substr(static_cast<std::size_t>(line.key.data() - input.data()) + line.key.size() + 1);
    after = after.substr(0, after.find('\n'));
    std::string_view words[1];
    check(words_of(after.substr(0, after.find(':')), words) == 1 && digits_of(words[0]) == line.value);
  }
  system_info_core::memory::MemoryFigures f = system_info_core::memory::figures_of(lines);
  // The facet's read of the nine keys alone gives the figures of the full parse.
  system_info_core::memory::MemoryFigures lean = system_info_core::memory::figures_of(input);
  check(lean.total == f.total && lean.available == f.available && lean.swap_total == f.swap_total &&
        lean.swap_free == f.swap_free);

  test::FakeOs os;
  os.files["proc/meminfo"] = std::string(input);
  auto m = system_info_core::memory::MemoryInfo::default_(os);
  check(m.total == f.total >> 20);
  check(m.used <= m.total && m.free == m.total - m.used);
  check(m.usage >= 0.0f && m.usage <= 100.0f);
  check(m.swapTotal.has_value() == m.swapUsed.has_value() &&
        m.swapTotal.has_value() == m.swapFree.has_value() &&
        m.swapTotal.has_value() == m.swapUsage.has_value());
  if (m.swapTotal) {
    check(*m.swapUsed <= *m.swapTotal && *m.swapFree == *m.swapTotal - *m.swapUsed);
    check(*m.swapUsage >= 0.0f && *m.swapUsage <= 100.0f);
  }
  check(os.unset_calls.empty());
}

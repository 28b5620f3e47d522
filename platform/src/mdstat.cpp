/*
 * Parses proc/mdstat into software RAID arrays with their members, sizes and any running sync.
 * parse_mdstat works by indentation: an unindented line opens an array through parse_device_line,
 * and the indented lines below it go to parse_status_line or parse_sync_line for that array. The
 * parsers are lenient and skip what they don't recognise. read_mdstat then counts the lines that
 * should have opened an array and reports malformed text if some did not, while still handing out
 * the arrays that parsed.
 */
#include "platform/mdstat.h"

#include <cerrno>

#include "platform/text.h"

namespace platform {
namespace {

// "sdd1[2](F)(S)": false for a word of any other shape.
bool parse_component(std::string_view word, MdComponent& out) {
  std::size_t open = word.find('[');
  // The search for ']' starts at the '[' so that a stray bracket before it can't match.
  std::size_t close = word.find(']', open == std::string_view::npos ? 0 : open);
  if (open == 0 || open == std::string_view::npos || close == std::string_view::npos) return false;
  std::string_view digits = word.substr(open + 1, close - open - 1);
  // A leading '+' is refused here, before parse_u64 sees the digits.
  std::optional<std::uint64_t> slot = digits.starts_with('+') ? std::nullopt : parse_u64(digits);
  if (!slot) return false;
  MdComponent c;
  c.name = word.substr(0, open);
  c.slot = *slot;
  std::string_view flags = word.substr(close + 1);
  while (!flags.empty()) {
    // Each flag takes three characters, so "(F)(S)" takes two rounds. An unknown letter rejects
    // the whole word, and `out` stays untouched.
    if (flags.size() < 3 || flags[0] != '(' || flags[2] != ')') return false;
    switch (flags[1]) {
      case 'F': c.faulty = true; break;
      case 'S': c.spare = true; break;
      case 'W': c.write_mostly = true; break;
      case 'J': c.journal = true; break;
      case 'R': c.replacement = true; break;
      default: return false;
    }
    flags.remove_prefix(3);
  }
  out = c;
  return true;
}

// "md1 : active raid1 sdd1[2](F) sdc1[0]"
std::optional<MdArray> parse_device_line(std::string_view line) {
  MdArray a;
  a.name = take_word(line);
  if (a.name.empty() || take_word(line) != ":") return std::nullopt;
  std::string_view state = take_word(line);
  if (state == "active") {
    a.active = true;
  } else if (state != "inactive") {
    return std::nullopt;
  }
  for (std::string_view word = take_word(line); !word.empty(); word = take_word(line)) {
    // These words have no '[', so they must be tested first or they would be taken for the
    // personality.
    if (word == "(read-only)" || word == "(auto-read-only)") {
      a.read_only = true;
    } else if (word.find('[') == std::string_view::npos) {
      // Only the first plain word ahead of the components counts. "inactive sdb[0](S)" leaves the
      // personality empty.
      if (a.personality.empty() && a.components.empty()) a.personality = word;
    } else if (MdComponent c; parse_component(word, c)) {
      // A bracketed word of another shape is dropped, but the array is kept.
      a.components.push_back(c);
    }
  }
  return a;
}

// "976630464 blocks super 1.2 [2/1] [U_]", "1953258496 blocks super 1.2 512k chunks"
void parse_status_line(std::string_view line, MdArray& a) {
  a.blocks = parse_u64(take_word(line));
  // The personality's "[n/m]" then "[U_...]".
  for (std::size_t at = line.find('['); at != std::string_view::npos; at = line.find('[', at + 1)) {
    std::size_t close = line.find(']', at);
    if (close == std::string_view::npos) break;
    std::string_view inside = line.substr(at + 1, close - at - 1);
    std::size_t slash = inside.find('/');
    // A bracket without a slash isn't the disk count, so the search moves on to the next one.
    if (slash == std::string_view::npos) continue;
    std::optional<std::uint64_t> raid = parse_u64(inside.substr(0, slash));
    std::optional<std::uint64_t> working = parse_u64(inside.substr(slash + 1));
    if (!raid || !working) continue;
    // "[2/1]" means 2 raid disks, of which 1 is working.
    a.raid_disks = raid;
    a.working_disks = working;
    std::string_view rest = trim_start(line.substr(close + 1));
    if (rest.starts_with('[')) {
      std::size_t end = rest.find(']');
      if (end != std::string_view::npos) {
        std::string_view members = rest.substr(1, end - 1);
        // The status is taken only from a bracket directly after the count and made up of 'U' and
        // '_' alone; otherwise it stays empty.
        if (members.find_first_not_of("U_") == std::string_view::npos) a.member_status = members;
      }
    }
    break;
  }
}

// "[===>....]  resync = 17.3% (84606976/488254464) finish=36.6min speed=183424K/sec",
// "resync=DELAYED". Nothing for a line of no such shape.
std::optional<MdSync> parse_sync_line(std::string_view line) {
  std::size_t equals = line.find('=');
  // The progress bar "[===>...]" is made of '=' too: the action follows it.
  if (line.starts_with('[')) {
    std::size_t bar_end = line.find(']');
    if (bar_end == std::string_view::npos) return std::nullopt;
    equals = line.find('=', bar_end);
  }
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view before = trim(line.substr(0, equals));
  // Cuts off the bar and spacing before the action: "[===>....]  resync" leaves "resync".
  std::size_t space = before.find_last_of(" \t]");
  MdSync s;
  s.action = space == std::string_view::npos ? before : before.substr(space + 1);
  if (s.action.empty()) return std::nullopt;
  std::string_view after = line.substr(equals + 1);
  std::string_view word = take_word(after);
  if (word == "DELAYED" || word == "PENDING" || word == "REMOTE") {
    s.waiting = true;
    return s;
  }
  std::size_t open = after.find('(');
  // Each search starts where the one before it matched, which keeps '(', '/' and ')' in order. For
  // "(84606976/488254464)" done is 84606976 and total 488254464.
  std::size_t slash = after.find('/', open == std::string_view::npos ? 0 : open);
  std::size_t close = after.find(')', slash == std::string_view::npos ? 0 : slash);
  if (open == std::string_view::npos || slash == std::string_view::npos ||
      close == std::string_view::npos) {
    // Without the pair of counts the action alone is still reported.
    return s;
  }
  s.done = parse_u64(after.substr(open + 1, slash - open - 1));
  s.total = parse_u64(after.substr(slash + 1, close - slash - 1));
  return s;
}

}  // namespace

std::vector<MdArray> parse_mdstat(std::string_view text) {
  std::vector<MdArray> arrays;
  bool in_array = false;  // the indented lines belong to the last array
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (trim(line).empty()) continue;
    if (!is_space(line.front())) {
      // Cleared before the line is parsed, so that details below an unreadable device line aren't
      // credited to the array before it.
      in_array = false;
      if (line.starts_with("Personalities") || line.starts_with("unused devices")) continue;
      if (std::optional<MdArray> a = parse_device_line(line)) {
        arrays.push_back(std::move(*a));
        in_array = true;
      }
      continue;
    }
    if (!in_array) continue;
    MdArray& a = arrays.back();
    std::string_view body = trim(line);
    // A bitmap line describes no sync and is kept away from parse_sync_line.
    if (body.starts_with("bitmap:")) continue;
    // Once the block count is set, later lines are tried as sync lines until one of them parses.
    if (!a.blocks && body.find(" blocks") != std::string_view::npos) {
      parse_status_line(body, a);
    } else if (!a.sync) {
      a.sync = parse_sync_line(body);
    }
  }
  return arrays;
}

Source read_mdstat(const Os& os, std::string& text, std::vector<MdArray>& out) {
  out.clear();
  if (!os.read_file("proc/mdstat", text)) {
    // A missing file counts as a successful read with no arrays; errno is checked right after the
    // failed read.
    return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  }
  out = parse_mdstat(text);
  // Every unindented line other than the two headers starts an array.
  std::size_t starts = 0;
  // Walks a second view, so the caller's `text` stays whole. The skipping rules must match those
  // of parse_mdstat, or valid input would be called malformed.
  for (std::string_view rest = text; !rest.empty();) {
    std::string_view line = take_line(rest);
    if (trim(line).empty() || is_space(line.front())) continue;
    if (line.starts_with("Personalities") || line.starts_with("unused devices")) continue;
    ++starts;
  }
  return starts == out.size() ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform

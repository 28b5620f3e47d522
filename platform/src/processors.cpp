/*
 * Derives processor usage, brand and clock speed from proc/stat, cpuinfo text and sysfs.
 * ProcessorState::refresh drives it: the call that finds the processor list empty builds it from
 * proc/stat and fills in the brands, and later calls update the entries in place. Usage is the
 * difference between two counter samples, so a figure needs two accepted readings, and readings
 * less than 200 ms apart are passed over. The parsing functions keep no state between calls and
 * work only on the text they are given.
 */
#include "platform/processors.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "platform/text.h"

namespace platform {
namespace {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// True when `line` begins with the lower-case `key`, ignoring ASCII case,
// and has something after it.
bool has_key(std::string_view line, std::string_view key) {
  // A line equal to the key alone is no match, which also keeps the loop below inside `line`.
  if (line.size() <= key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (ascii_lower(line[i]) != key[i]) return false;
  }
  return true;
}

// The value of a /proc/cpuinfo line: everything after its last ':', trimmed.
std::string_view value_of(std::string_view line) {
  std::size_t colon = line.rfind(':');
  // A line without a colon is returned whole.
  return trim(colon == std::string_view::npos ? line : line.substr(colon + 1));
}

// ---- /proc/stat -------------------------------------------------------

// The sums the usage formula is built from. `user` and `nice` have the
// guest time taken out: the kernel counts guest time in user (and guest_nice
// in nice) as well as in its own counters.
struct Sums {
  std::uint64_t user;
  std::uint64_t nice;
  std::uint64_t system;  // system + irq + softirq
  std::uint64_t steal;
  std::uint64_t guest;   // guest + guest_nice
  std::uint64_t total;
};

// Splits guest time out so that each tick is counted once in `total`. With user 100 and guest 30,
// the sums hold user 70 and guest 30, not 100 and 30. The subtraction saturates, so a guest
// counter that is ahead of user gives 0 and does not wrap.
Sums sums_of(const CpuTimes& t) {
  Sums s;
  s.user = saturating_sub(t.user, t.guest);
  s.nice = saturating_sub(t.nice, t.guest_nice);
  s.system = saturating_add(saturating_add(t.system, t.irq), t.softirq);
  s.steal = t.steal;
  s.guest = saturating_add(t.guest, t.guest_nice);
  std::uint64_t work = saturating_add(saturating_add(s.user, s.nice), s.system);
  // Idle and iowait enter only the total, so waiting for I/O counts as unused time in cpu_usage.
  s.total = saturating_add(
      saturating_add(saturating_add(saturating_add(work, t.idle), t.iowait), s.guest), s.steal);
  return s;
}

// Elapsed time below this between two counter readings gives no reading.
constexpr long kMinCounterInterval = 200'000'000;  // ns

bool too_soon(const struct timespec& earlier, const struct timespec& now) {
  // Compares seconds and nanoseconds apart, borrowing a second when the nanoseconds are negative.
  // From 1.900 s to 2.050 s gives 1 s and -850,000,000 ns, which becomes 0 s and 150,000,000 ns:
  // too soon.
  long long seconds = static_cast<long long>(now.tv_sec) - earlier.tv_sec;
  long nanos = now.tv_nsec - earlier.tv_nsec;
  if (nanos < 0) {
    --seconds;
    nanos += 1'000'000'000;
  }
  // A clock that went back counts as no time at all.
  return seconds < 0 || (seconds == 0 && nanos < kMinCounterInterval);
}

// ---- /proc/cpuinfo: processor designs ----------------------------------

struct Part {
  std::uint64_t code;
  std::string_view name;
};

// Part codes have a meaning only within their implementer: 0xd01 is Cortex-A32 under ARM but
// TaiShan-v110 under HiSilicon. That is why each implementer points to its own table and find_part
// needs the implementer first.
struct Implementer {
  std::uint64_t code;
  std::string_view name;
  std::span<const Part> parts;
};

// ARM's own designs and the licensees' cores that Linux machines commonly
// report, by the "CPU implementer" and "CPU part" codes of the Main ID
// register.
constexpr Part kArmParts[] = {
    {0x810, "ARM810"},       {0x920, "ARM920"},         {0x922, "ARM922"},
    {0x926, "ARM926"},       {0x940, "ARM940"},         {0x946, "ARM946"},
    {0x966, "ARM966"},       {0xb02, "ARM11 MPCore"},   {0xb36, "ARM1136"},
    {0xb56, "ARM1156"},      {0xb76, "ARM1176"},        {0xc05, "Cortex-A5"},
    {0xc07, "Cortex-A7"},    {0xc08, "Cortex-A8"},      {0xc09, "Cortex-A9"},
    {0xc0d, "Cortex-A17"},   {0xc0e, "Cortex-A17"},     {0xc0f, "Cortex-A15"},
    {0xc14, "Cortex-R4"},    {0xc15, "Cortex-R5"},      {0xc17, "Cortex-R7"},
    {0xc18, "Cortex-R8"},    {0xc20, "Cortex-M0"},      {0xc21, "Cortex-M1"},
    {0xc23, "Cortex-M3"},    {0xc24, "Cortex-M4"},      {0xc27, "Cortex-M7"},
    {0xc60, "Cortex-M0+"},   {0xd01, "Cortex-A32"},     {0xd02, "Cortex-A34"},
    {0xd03, "Cortex-A53"},   {0xd04, "Cortex-A35"},     {0xd05, "Cortex-A55"},
    {0xd06, "Cortex-A65"},   {0xd07, "Cortex-A57"},     {0xd08, "Cortex-A72"},
    {0xd09, "Cortex-A73"},   {0xd0a, "Cortex-A75"},     {0xd0b, "Cortex-A76"},
    {0xd0c, "Neoverse-N1"},  {0xd0d, "Cortex-A77"},     {0xd0e, "Cortex-A76AE"},
    {0xd13, "Cortex-R52"},   {0xd20, "Cortex-M23"},     {0xd21, "Cortex-M33"},
    {0xd40, "Neoverse-V1"},  {0xd41, "Cortex-A78"},     {0xd42, "Cortex-A78AE"},
    {0xd43, "Cortex-A65AE"}, {0xd44, "Cortex-X1"},      {0xd46, "Cortex-A510"},
    {0xd47, "Cortex-A710"},  {0xd48, "Cortex-X2"},      {0xd49, "Neoverse-N2"},
    {0xd4a, "Neoverse-E1"},  {0xd4b, "Cortex-A78C"},    {0xd4c, "Cortex-X1C"},
    {0xd4d, "Cortex-A715"},  {0xd4e, "Cortex-X3"},      {0xd4f, "Neoverse-V2"},
    {0xd80, "Cortex-A520"},  {0xd81, "Cortex-A720"},    {0xd82, "Cortex-X4"},
    {0xd84, "Neoverse-V3"},  {0xd8e, "Neoverse-N3"},
};
constexpr Part kBroadcomParts[] = {
    {0x0f, "Brahma-B15"}, {0x100, "Brahma-B53"}, {0x516, "ThunderX2"},
};
constexpr Part kCaviumParts[] = {
    {0x0a0, "ThunderX"},      {0x0a1, "ThunderX-88XX"}, {0x0a2, "ThunderX-81XX"},
    {0x0a3, "ThunderX-83XX"}, {0x0af, "ThunderX2-99xx"},
};
constexpr Part kFujitsuParts[] = {{0x001, "A64FX"}};
constexpr Part kHiSiliconParts[] = {{0xd01, "TaiShan-v110"}};
constexpr Part kNvidiaParts[] = {{0x000, "Denver"}, {0x003, "Denver 2"}, {0x004, "Carmel"}};
constexpr Part kApmParts[] = {{0x000, "X-Gene"}};
constexpr Part kQualcommParts[] = {
    {0x00f, "Scorpion"},        {0x02d, "Scorpion"},          {0x04d, "Krait"},
    {0x06f, "Krait"},           {0x201, "Kryo"},              {0x205, "Kryo"},
    {0x211, "Kryo"},            {0x800, "Falkor-V1/Kryo"},    {0x801, "Kryo-V2"},
    {0x802, "Kryo-3XX-Gold"},   {0x803, "Kryo-3XX-Silver"},   {0x804, "Kryo-4XX-Gold"},
    {0x805, "Kryo-4XX-Silver"}, {0xc00, "Falkor"},            {0xc01, "Saphira"},
};
constexpr Part kSamsungParts[] = {{0x001, "Exynos-M1"}};
constexpr Part kMarvellParts[] = {
    {0x131, "Feroceon-88FR131"}, {0x581, "PJ4/PJ4b"}, {0x584, "PJ4B-MP"},
};
constexpr Part kAppleParts[] = {
    {0x022, "M1 Icestorm"},     {0x023, "M1 Firestorm"},     {0x024, "M1 Pro Icestorm"},
    {0x025, "M1 Pro Firestorm"}, {0x028, "M1 Max Icestorm"}, {0x029, "M1 Max Firestorm"},
    {0x032, "M2 Blizzard"},     {0x033, "M2 Avalanche"},
};
constexpr Part kPhytiumParts[] = {
    {0x660, "FTC660"}, {0x661, "FTC661"}, {0x662, "FTC662"}, {0x663, "FTC663"},
};
constexpr Part kAmpereParts[] = {{0xac3, "Ampere-1"}, {0xac4, "Ampere-1a"}};

// An entry with an empty part list still supplies a vendor name; its brand then falls back to the
// model name line.
constexpr Implementer kImplementers[] = {
    {0x41, "ARM", kArmParts},
    {0x42, "Broadcom", kBroadcomParts},
    {0x43, "Cavium", kCaviumParts},
    {0x44, "DEC", {}},
    {0x46, "Fujitsu", kFujitsuParts},
    {0x48, "HiSilicon", kHiSiliconParts},
    {0x49, "Infineon", {}},
    {0x4d, "Motorola/Freescale", {}},
    {0x4e, "NVIDIA", kNvidiaParts},
    {0x50, "APM", kApmParts},
    {0x51, "Qualcomm", kQualcommParts},
    {0x53, "Samsung", kSamsungParts},
    {0x56, "Marvell", kMarvellParts},
    {0x61, "Apple", kAppleParts},
    {0x66, "Faraday", {}},
    {0x69, "Intel", {}},
    {0x6d, "Microsoft", {}},
    {0x70, "Phytium", kPhytiumParts},
    {0xc0, "Ampere", kAmpereParts},
};

const Implementer* find_implementer(std::uint64_t code) {
  for (const Implementer& i : kImplementers) {
    if (i.code == code) return &i;
  }
  return nullptr;
}

// Accepts the null that find_implementer gives for an unknown code, so the two calls can be
// chained without a check between them.
std::optional<std::string_view> find_part(const Implementer* implementer, std::uint64_t code) {
  if (implementer == nullptr) return std::nullopt;
  for (const Part& p : implementer->parts) {
    if (p.code == code) return p.name;
  }
  return std::nullopt;
}

// A code written "0x" and hexadecimal digits. Anything else is 0: the
// kernel writes no other form.
std::uint64_t parse_code(std::string_view text) {
  if (!text.starts_with("0x")) return 0;
  text.remove_prefix(2);
  std::uint64_t value = 0;
  // from_chars does not take a "0x" prefix in base 16, hence its removal above. Trailing
  // characters or a value beyond 64 bits also give 0.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

// The lines of one processor block that the brand is taken from.
struct Block {
  std::optional<std::string_view> vendor;
  std::optional<std::string_view> model;
  std::optional<std::uint64_t> implementer;
  std::optional<std::uint64_t> part;

  // Either pair is enough to name the processor. parse_brands stops handing over lines once this
  // holds, which saves matching the rest of a long block.
  bool complete() const { return (vendor && model) || (implementer && part); }

  void read(std::string_view line) {
    // The tab in each key ends the name, so "model name\t" does not match a longer key that merely
    // starts the same way. has_key ignores case in the line, so the keys here must be lower case.
    if (has_key(line, "vendor_id\t")) {
      vendor = value_of(line);
    } else if (has_key(line, "model name\t")) {
      model = value_of(line);
    } else if (has_key(line, "cpu implementer\t")) {
      implementer = parse_code(value_of(line));
    } else if (has_key(line, "cpu part\t")) {
      part = parse_code(value_of(line));
    }
  }

  ProcessorBrand brand() const {
    ProcessorBrand b;
    std::string_view model_text = model.value_or(std::string_view{});
    std::string_view vendor_text = vendor.value_or(std::string_view{});
    // The codes win over the text lines when both are present. Implementer 0x41 with part 0xd08
    // gives "ARM" and "Cortex-A72"; a known implementer with an unlisted part keeps its vendor
    // name and takes the model text as brand.
    if (implementer && part) {
      // Processors that report codes (ARM) write no vendor line and often
      // no model name either.
      const Implementer* i = find_implementer(*implementer);
      b.vendor = i != nullptr ? i->name : vendor_text;
      b.brand = find_part(i, *part).value_or(model_text);
    } else {
      b.vendor = vendor_text;
      b.brand = model_text;
    }
    return b;
  }
};

// The index of a "processor\t: N" line: the text between its first and
// second ':'.
std::optional<std::uint64_t> block_index(std::string_view line) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(colon + 1);
  // Without a second ':' the find gives npos and substr keeps the whole rest, so "processor\t: 3"
  // yields 3.
  return parse_u64(trim(rest.substr(0, rest.find(':'))));
}

// ---- frequency ---------------------------------------------------------

// A decimal floating-point number, with at most one leading '+'; from_chars
// reads it the same whatever the locale.
std::optional<double> parse_decimal(std::string_view text) {
  // from_chars itself refuses a '+', so one is removed first; with "++5" the second remains and
  // the parse fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Clamps before converting, because casting a double outside the target's range is undefined
// behaviour. The test is written as !(value > 0) so that NaN, for which every ordering comparison
// is false, also ends up as 0.
std::uint64_t truncate_to_u64(double value) {
  if (!(value > 0)) return 0;  // negative, zero or NaN
  if (value >= 18446744073709551616.0) return UINT64_MAX;  // 2^64
  return static_cast<std::uint64_t>(value);
}

// Removes each "MHz" wherever it stands, since parse_decimal refuses trailing text:
// "1000.000000MHz" becomes "1000.000000".
std::string without_mhz(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at; (at = text.find("MHz")) != std::string_view::npos;) {
    out.append(text.substr(0, at));
    text.remove_prefix(at + 3);
  }
  out.append(text);
  return out;
}

}  // namespace

CpuTimes parse_cpu_times(std::string_view line) {
  // Pieces 1 to 10 of the line, in proc(5) order; piece 0 is the name.
  static constexpr std::uint64_t CpuTimes::*kCounters[] = {
      &CpuTimes::user,    &CpuTimes::nice,  &CpuTimes::system,  &CpuTimes::idle,
      &CpuTimes::iowait,  &CpuTimes::irq,   &CpuTimes::softirq, &CpuTimes::steal,
      &CpuTimes::guest,   &CpuTimes::guest_nice};
  CpuTimes t;
  take_word(line);  // the name
  for (auto counter : kCounters) {
    std::string_view piece = take_word(line);
    // A line with fewer columns, as older kernels write, ends the loop early and leaves the
    // remaining counters at their initial values.
    if (piece.empty()) break;
    t.*counter = fold_decimal(piece);
  }
  return t;
}

// Percentage of the ticks between two samples that were spent working. If the total grew from 1000
// to 1200 while user grew by 50 and system by 30, the result is (50 + 30) / 200 * 100 = 40.
float cpu_usage(const CpuTimes& old_times, const CpuTimes& now_times) {
  Sums o = sums_of(old_times);
  Sums n = sums_of(now_times);
  // With no growth in the total, 1 stands in as divisor, which avoids dividing by zero.
  float ticks = n.total > o.total ? static_cast<float>(n.total - o.total) : 1.0f;
  auto delta = [&](std::uint64_t Sums::*field) {
    // A counter that went backwards contributes 0; a plain unsigned subtraction would wrap to a
    // huge share.
    return saturating_sub(n.*field, o.*field);
  };
  std::uint64_t other = saturating_add(delta(&Sums::steal), delta(&Sums::guest));
  float usage = (static_cast<float>(delta(&Sums::nice)) / ticks +
                 static_cast<float>(delta(&Sums::user)) / ticks +
                 static_cast<float>(delta(&Sums::system)) / ticks +
                 static_cast<float>(other) / ticks) *
                100.0f;
  return std::min(usage, 100.0f);
}

// Returns exactly `count` brands, placed by the index on each "processor" line and not by order of
// appearance. Processors without a block keep a default brand.
std::vector<ProcessorBrand> parse_brands(std::string_view cpuinfo, std::size_t count) {
  std::vector<ProcessorBrand> brands(count);
  std::vector<bool> seen(count);
  ProcessorBrand* target = nullptr;  // the brand of the block being read
  Block block;
  // Stores the brand of the block just read and resets for the next. Before the first accepted
  // "processor" line `target` is null, so nothing is written.
  auto finish = [&] {
    if (target) *target = block.brand();
    target = nullptr;
    block = Block{};
  };

  while (!cpuinfo.empty()) {
    std::string_view line = take_line(cpuinfo);
    if (line.starts_with("processor\t")) {
      finish();
      std::optional<std::uint64_t> index = block_index(line);
      // An index beyond `count` or one already seen leaves `target` null, so the lines of that
      // block are ignored: the first block for an index wins. The bound is tested before `seen` is
      // indexed.
      if (index && *index < count && !seen[*index]) {
        seen[*index] = true;
        target = &brands[*index];
      }
      continue;
    }
    if (target && !block.complete()) block.read(line);
  }
  // The last block has no "processor" line after it to trigger the store.
  finish();
  return brands;
}

// The first line that matches any key decides, whatever the order of the keys. "cpu MHz\t\t:
// 2399.998" gives 2399, since the fraction is cut off. If that line's value cannot be parsed the
// answer is nothing; later lines are not tried.
std::optional<std::uint64_t> parse_cpuinfo_mhz(std::string_view cpuinfo) {
  // Keys in lower case. x86 writes "cpu MHz", arm64 only "BogoMIPS", PowerPC
  // "clock", and some older ports "BogoMIPS per cpu".
  static constexpr std::string_view kKeys[] = {"cpu mhz\t", "bogomips", "clock\t",
                                               "bogomips per cpu"};
  while (!cpuinfo.empty()) {
    std::string_view line = take_line(cpuinfo);
    bool match = std::any_of(std::begin(kKeys), std::end(kKeys),
                             [&](std::string_view key) { return has_key(line, key); });
    if (!match) continue;
    std::optional<double> mhz = parse_decimal(trim(without_mhz(value_of(line))));
    if (!mhz) return std::nullopt;
    return truncate_to_u64(*mhz);
  }
  return std::nullopt;
}

std::uint64_t read_frequency(const Os& os, std::size_t position,
                             std::optional<std::string_view> cpuinfo) {
  // Twenty digits hold the largest 64-bit position, 18446744073709551615; to_chars adds no
  // terminating zero, so the end pointer marks the length.
  char digits[20];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, position);
  std::string path = "sys/devices/system/cpu/cpu";
  path.append(digits, ec == std::errc{} ? end : digits);
  path.append("/cpufreq/scaling_cur_freq");

  std::string text;
  if (os.read_file(path, text)) {
    std::string_view value = trim(text);
    if (std::optional<std::uint64_t> khz = parse_u64(value.substr(0, value.find('\n')))) {
      // The file is in kHz and the result in MHz, rounded down: 2400000 gives 2400. An unreadable
      // or unparsable file falls through to cpuinfo, and 0 means that neither source gave a
      // figure.
      return *khz / 1000;
    }
  }
  // No cpufreq driver (virtual machines, many boards): the kernel's own
  // figure in /proc/cpuinfo, which is the same line for every processor.
  if (cpuinfo) {
    if (std::optional<std::uint64_t> mhz = parse_cpuinfo_mhz(*cpuinfo)) return *mhz;
  }
  return 0;
}

// Reads nothing yet; the processor list is built by refresh.
ProcessorState::ProcessorState(const Os& os, std::optional<std::string_view> cpuinfo)
    : os_(os), cpuinfo_(cpuinfo) {}

// Even with both flags false, proc/stat is read so that the processor list can be built. If the
// file cannot be read or does not start with the "cpu " summary line, everything keeps its
// previous values.
void ProcessorState::refresh(bool usage, bool frequency) {
  std::optional<struct timespec> started;
  if (usage) {
    struct timespec now {};
    // If the clock fails, `started` stays empty and the interval check below is passed over: the
    // counters are read anyway.
    if (os_.clock_gettime(CLOCK_MONOTONIC, &now) == 0) started = now;
  }

  if (!os_.read_file("proc/stat", stat_)) return;
  std::string_view text = stat_;
  std::string_view first = take_line(text);
  if (!first.starts_with("cpu ")) return;

  // One decision covers the total and the individual processors, so their samples stay from the
  // same reading. When it is too soon, the old samples are kept as well; frequent calls therefore
  // still measure from the last accepted reading.
  bool read_counters = usage && !(started && last_counter_read_ &&
                                  too_soon(*last_counter_read_, *started));
  if (read_counters) {
    CpuTimes now = parse_cpu_times(first);
    // The first accepted reading only sets the baseline; usage is computed from the second on.
    if (total_sample_) usage_ = cpu_usage(*total_sample_, now);
    total_sample_ = now;
    last_counter_read_ = started;
  }

  // Must be settled before the loop, which fills processors_ and would otherwise change the answer
  // after the first line.
  bool building = processors_.empty();
  for (std::size_t i = 0; !text.empty(); ++i) {
    std::string_view line = take_line(text);
    // The per-processor lines directly follow the summary, so the first other line ends the list.
    if (!line.starts_with("cpu")) break;
    if (building) {
      std::string_view name = line.substr(0, line.find_first_of(" \t"));
      processors_.push_back(Processor{std::string(name), {}, {}, std::nullopt, 0});
      // Grows in step with processors_, so index `i` is valid in both.
      samples_.emplace_back();
    }
    // The list is built once; lines beyond its length are ignored, which keeps the indexing below
    // in range.
    if (!read_counters || i >= processors_.size()) continue;
    CpuTimes now = parse_cpu_times(line);
    if (samples_[i]) processors_[i].usage = cpu_usage(*samples_[i], now);
    samples_[i] = now;
  }

  // Brands are parsed only in the call that builds the list, after the loop, because the number of
  // processors must be known first.
  if (building && cpuinfo_) {
    std::vector<ProcessorBrand> brands = parse_brands(*cpuinfo_, processors_.size());
    for (std::size_t i = 0; i < brands.size(); ++i) {
      processors_[i].vendor = std::move(brands[i].vendor);
      processors_[i].brand = std::move(brands[i].brand);
    }
  }

  // Only the first processor's clock is reported, so only it is read.
  if (frequency && !processors_.empty()) {
    processors_[0].frequency = read_frequency(os_, 0, cpuinfo_);
  }
}

}  // namespace platform

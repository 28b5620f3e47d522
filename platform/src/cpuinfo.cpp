/*
 * Extracts three facts from the text of /proc/cpuinfo: a processor's brand, a clock figure in MHz
 * and the number of physical cores. read_cpuinfo supplies the text, and the parsers take it line
 * by line without touching a file themselves. The brand comes from the first block with the wanted
 * number: x86 spells it out, while ARM reports codes that are looked up in the tables below, first
 * by implementer and then by part. The clock and the core count do not depend on a processor
 * number and are searched from the top of the text.
 */
#include "platform/cpuinfo.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <span>

#include "platform/text.h"

namespace platform {
namespace {

// ---- processor designs -------------------------------------------------

struct Part {
  std::uint64_t code;
  std::string_view name;
};

// Part codes mean something only under their implementer: 0xd01 is Cortex-A32 for ARM but
// TaiShan-v110 for HiSilicon, so a lookup needs both codes. An empty span marks an implementer
// known by name alone, whose parts give no name.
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

// The spans refer to the arrays above, which have static storage, so pointers and names handed out
// from here stay valid. The search is linear and the first match wins, so the order is free while
// codes are unique.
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

// Accepts the null of an unknown implementer, so that the two lookups can be chained without a
// check between them.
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
  // from_chars takes no 0x prefix in base 16, hence the removal above. It stops quietly at the
  // first character that is no digit, so the end is compared as well: 0x41 gives 65, while 0x41z
  // gives 0.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

// The lines of one processor block that the brand is taken from.
struct Block {
  // The two names are views into the text being parsed, so a Block must not outlive it.
  std::optional<std::string_view> vendor;
  std::optional<std::string_view> model;
  std::optional<std::uint64_t> implementer;
  std::optional<std::uint64_t> part;

  // Either pair is enough for a brand. An ARM block with a model name but no vendor stays
  // incomplete until both codes are read, so the codes still get to decide.
  bool complete() const { return (vendor && model) || (implementer && part); }

  void read(std::string_view line) {
    if (has_prefix_ignoring_case(line, "vendor_id\t")) {
      vendor = trim(after_last_colon(line));
    } else if (has_prefix_ignoring_case(line, "model name\t")) {
      model = trim(after_last_colon(line));
    } else if (has_prefix_ignoring_case(line, "cpu implementer\t")) {
      implementer = parse_code(trim(after_last_colon(line)));
    } else if (has_prefix_ignoring_case(line, "cpu part\t")) {
      part = parse_code(trim(after_last_colon(line)));
    }
  }

  // The design's name when both codes are known, else the "model name"
  // text. Processors that report codes (ARM) write no vendor line and often
  // no model name either.
  std::string brand() const {
    std::string_view model_text = model.value_or(std::string_view{});
    if (implementer && part) {
      // Implementer 0x41 with part 0xd0c gives Neoverse-N1. An unknown pair gives the model text,
      // which is empty when there was no such line.
      return std::string(find_part(find_implementer(*implementer), *part).value_or(model_text));
    }
    return std::string(model_text);
  }
};

std::string without_mhz(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each round copies what precedes the unit and drops its three letters, so 1000.000000MHz leaves
  // a bare number.
  for (std::size_t at; (at = text.find("MHz")) != std::string_view::npos;) {
    out.append(text.substr(0, at));
    text.remove_prefix(at + 3);
  }
  out.append(text);
  return out;
}

}  // namespace

std::string parse_brand(std::string_view cpuinfo, std::uint64_t index) {
  bool in_block = false;  // reading the first block of `index`
  Block block;
  while (!cpuinfo.empty()) {
    std::string_view line = take_line(cpuinfo);
    if (line.starts_with("processor\t")) {
      // The next processor line ends the wanted block, so a later block with the same number is
      // not read.
      if (in_block) break;
      std::optional<std::string_view> value = after_colon(line);
      std::optional<std::uint64_t> number = value ? parse_u64(trim(*value)) : std::nullopt;
      // A number that does not parse is an empty optional, which equals no index, so that block is
      // passed over.
      in_block = number == index;
      continue;
    }
    if (in_block && !block.complete()) block.read(line);
  }
  return block.brand();
}

std::optional<std::uint64_t> parse_cpuinfo_mhz(std::string_view cpuinfo) {
  // Keys in lower case. x86 writes "cpu MHz", arm64 only "BogoMIPS", PowerPC
  // "clock", and some older ports "BogoMIPS per cpu".
  static constexpr std::string_view kKeys[] = {"cpu mhz\t", "bogomips", "clock\t",
                                               "bogomips per cpu"};
  while (!cpuinfo.empty()) {
    std::string_view line = take_line(cpuinfo);
    bool match = std::any_of(std::begin(kKeys), std::end(kKeys), [&](std::string_view key) {
      return has_prefix_ignoring_case(line, key);
    });
    if (!match) continue;
    std::optional<double> mhz = parse_double(trim(without_mhz(after_last_colon(line))));
    // The first matching line decides: if its value does not parse, later lines are not tried.
    if (!mhz) return std::nullopt;
    return clamp_to_u64(*mhz);
  }
  return std::nullopt;
}

// Adds up the cores of each package. Logical processors repeat the lines of their package, so the
// count is stored by package id and not summed line by line: two packages of 8 cores with 32
// processors store 8 under 0 and 8 under 1, giving 16. Text without these lines gives 0.
std::uint32_t parse_physical_cores(std::string_view cpuinfo) {
  std::map<std::uint32_t, std::uint64_t> cores;  // package -> cores
  // Plain flags rather than optionals: g++ 12 misreads optionals reset in
  // a loop as possibly uninitialised.
  bool have_package = false, have_count = false;
  std::uint32_t package = 0;
  std::uint64_t count = 0;
  while (!cpuinfo.empty()) {
    std::string_view line = take_line(cpuinfo);
    std::optional<std::string_view> after = after_colon(line);
    if (!after) continue;
    std::string_view key = trim(line.substr(0, line.find(':')));
    std::string_view value = trim(*after);
    std::optional<std::uint64_t> number;
    if (key == "physical id") {
      number = parse_u64(value);
      // Checked before narrowing, since 4294967296 would otherwise turn into package 0. A value
      // that fails here ends the scan, and the packages stored so far are still summed.
      if (!number || *number > UINT32_MAX) break;
      package = static_cast<std::uint32_t>(*number);
      have_package = true;
    } else if (key == "cpu cores") {
      number = parse_u64(value);
      if (!number) break;
      count = *number;
      have_count = true;
    } else {
      continue;
    }
    if (have_package && have_count) {
      cores[package] = count;
      // Both flags drop, so the next entry waits for two new lines, in either order.
      have_package = have_count = false;
    }
  }
  std::uint64_t sum = 0;
  for (const auto& [id, n] : cores) sum = saturating_add(sum, n);
  // Capped before narrowing, so a huge sum cannot wrap round to a small one.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX));
}

std::optional<std::string> read_cpuinfo(const Os& os) {
  std::string text;
  if (!os.read_file("proc/cpuinfo", text)) return std::nullopt;
  return text;
}

}  // namespace platform

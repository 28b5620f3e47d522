// The kernel's integers as the record's doubles: a count as it stands, a
// figure in a smaller unit divided into the base unit, an absent figure
// left absent.
#pragma once

#include <cstdint>
#include <optional>

namespace system_info_counters {

constexpr double number(std::uint64_t n) { return static_cast<double>(n); }

constexpr std::optional<double> number(const std::optional<std::uint64_t>& n) {
  if (!n) return std::nullopt;
  return number(*n);
}

// `n` units of which `per_unit` make one of the base unit (ms: 1000).
constexpr double scaled(std::uint64_t n, double per_unit) { return number(n) / per_unit; }

constexpr std::optional<double> scaled(const std::optional<std::uint64_t>& n, double per_unit) {
  if (!n) return std::nullopt;
  return scaled(*n, per_unit);
}

}  // namespace system_info_counters

// The units the facets report in, and the one rounding they share.
#pragma once

#include <cmath>
#include <cstdint>

namespace system_info_core::units {

constexpr std::uint64_t kKiB = std::uint64_t{1} << 10;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// 1 / 1024, exact in binary floating point.
constexpr double kPerKiB = 0.0009765625;

// Whole mebibytes and gibibytes of a byte count, truncating.
constexpr std::uint64_t whole_mib(std::uint64_t bytes) { return bytes >> 20; }
constexpr std::uint64_t whole_gib(std::uint64_t bytes) { return bytes >> 30; }

// Bytes of a KiB count; 2^54 - 1 KiB is the largest amount whose byte
// count fits, anything above is the largest 64-bit count.
constexpr std::uint64_t kib_to_bytes(std::uint64_t kib) {
  return kib > (std::uint64_t{1} << 54) - 1 ? UINT64_MAX : kib * kKiB;
}

// KiB and MiB of a byte count in double precision, the count converted
// first and then scaled by 1/1024 once per step, in that order.
constexpr double kib(std::uint64_t bytes) { return static_cast<double>(bytes) * kPerKiB; }
constexpr double mib(std::uint64_t bytes) { return kib(bytes) * kPerKiB; }

// KiB of a byte count in single precision: the count rounded to single
// precision, then scaled in single precision.
constexpr float kib_single(std::uint64_t bytes) {
  return static_cast<float>(bytes) * static_cast<float>(kPerKiB);
}

// Rounded to two decimals, halves away from zero, in double precision.
inline double two_decimals(double value) { return std::round(value * 100.0) / 100.0; }

}  // namespace system_info_core::units

// The edac group: each memory controller's corrected and uncorrected
// error counts, and each of its chip-select rows'.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct EdacCsrowCounters {
  std::string csrow;  // "0" of csrow0
  double correctableErrors = 0;
  double uncorrectableErrors = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("csrow", &EdacCsrowCounters::csrow),
        field("correctableErrors", &EdacCsrowCounters::correctableErrors),
        field("uncorrectableErrors", &EdacCsrowCounters::uncorrectableErrors),
    };
  }
};

struct EdacCounters {
  std::string controller;  // "0" of mc0
  double correctableErrors = 0;
  double uncorrectableErrors = 0;
  // The errors the driver could not place in a row.
  double unplacedCorrectableErrors = 0;
  double unplacedUncorrectableErrors = 0;
  std::vector<EdacCsrowCounters> csrows;

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("controller", &EdacCounters::controller),
        field("correctableErrors", &EdacCounters::correctableErrors),
        field("uncorrectableErrors", &EdacCounters::uncorrectableErrors),
        field("unplacedCorrectableErrors", &EdacCounters::unplacedCorrectableErrors),
        field("unplacedUncorrectableErrors", &EdacCounters::unplacedUncorrectableErrors),
        field("csrows", &EdacCounters::csrows),
    };
  }
};

std::vector<EdacCounters> read_edac(Reading& r);

}  // namespace system_info_counters

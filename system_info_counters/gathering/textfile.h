// The textfile group: the *.prom files of the directory the request names
// (options.textfile_directory), their texts and modification times,
// unparsed. No directory: nothing read.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct TextFileCounters {
  std::string name;  // "jobs.prom"
  std::string text;
  std::optional<double> mtime;  // whole seconds since the epoch; absent when not read
  std::optional<std::string> error;  // "EACCES", "EISDIR": why it was not read

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("name", &TextFileCounters::name),
        field("text", &TextFileCounters::text),
        field("mtime", &TextFileCounters::mtime),
        field("error", &TextFileCounters::error),
    };
  }
};

// The directory that could not be read is the exporter's error to report
// (node_textfile_scrape_error), not a failure of the group.
struct TextfileCounters {
  std::string directory;  // as the request named it; "" for none
  std::optional<std::string> error;  // why the directory could not be read
  std::vector<TextFileCounters> files;  // by name

  using CountersRecord = void;
  static constexpr auto fields() {
    return std::tuple{
        field("directory", &TextfileCounters::directory),
        field("error", &TextfileCounters::error),
        field("files", &TextfileCounters::files),
    };
  }
};

TextfileCounters read_textfile(Reading& r);

}  // namespace system_info_counters

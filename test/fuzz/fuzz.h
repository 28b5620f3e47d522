// What the fuzz targets share. Each target is one source that defines
// `fuzz::one_input`, linked with entry.cpp, the libFuzzer entry point. A
// property a target checks is a `fuzz::check`: when it fails the process
// aborts, which libFuzzer reports as a crash with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// Runs the target's parser on one input and checks its properties.
void one_input(std::string_view input);

inline void check(bool condition) {
  if (!condition) std::abort();
}

// Part `index` of an input that holds several texts separated by NUL bytes
// (the kernel writes none into the files read here); empty past the last.
inline std::string_view part(std::string_view input, std::size_t index) {
  for (std::size_t i = 0; i < index; ++i) {
    std::size_t nul = input.find('\0');
    input = nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
  }
  return input.substr(0, input.find('\0'));
}

// True when `part` lies inside `whole` (a view into it, not a copy).
inline bool inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace fuzz

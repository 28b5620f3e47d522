// The libFuzzer entry point of every target: the input as text.
#include <cstddef>
#include <cstdint>

#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::one_input(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

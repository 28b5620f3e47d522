#include "exports.h"

#include "frame.h"
#include "types.h"

namespace system_info_node {
namespace {

namespace core = system_info_core;

constexpr Export kExports[] = {
    {"getMemoryInfo", "get_memory_info",
     frame_f1<types::MemoryInfo, core::memory::MemoryInfo::default_>},
};

}  // namespace

std::span<const Export> exports() { return kExports; }

}  // namespace system_info_node

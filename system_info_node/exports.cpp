/*
 * Binds each JavaScript function name to a callback instantiated at compile time from a frame
 * template, a result type and the core function that supplies the data. The two process entries
 * share one core function and differ only in their frame, frame_f2 or frame_f3.
 */
#include "exports.h"

#include "frame.h"
#include "types.h"

namespace system_info_node {
namespace {

namespace core = system_info_core;

constexpr Export kExports[] = {
    {"getCpuInfo", "get_cpu_info", frame_f1<types::CpuInfo, core::cpu::CpuInfo::default_>},
    {"getGpuInfo", "get_gpu_info",
     frame_f1<std::optional<types::GpuInfo>, core::gpu::GpuInfo::new_>},
    {"getHostInfo", "get_host_info", frame_f1<types::HostInfo, core::host::HostInfo::default_>},
    {"getDiskInfo", "get_disk_info", frame_f1<types::DiskInfo, core::disk::DiskInfo::default_>},
    {"getMemoryInfo", "get_memory_info",
     frame_f1<types::MemoryInfo, core::memory::MemoryInfo::default_>},
    {"getNetworkInfo", "get_network_info",
     frame_f1<std::vector<types::NetworkInfo>, core::network::NetworkInfo::all>},
    {"getProcessInfo", "get_process_info",
     frame_f2<types::ProcessInfo, core::process::ProcessInfo::new_>},
    {"getCurrentNetwork", "get_current_network",
     frame_f1<types::NetworkInfo, core::network::NetworkInfo::default_>},
    {"getCurrentProcessInfo", "get_current_process_info",
     frame_f3<types::ProcessInfo, core::process::ProcessInfo::new_>},
};

}  // namespace

// The span points at the constexpr table, which has static storage, so it stays valid after the
// return.
std::span<const Export> exports() { return kExports; }

}  // namespace system_info_node

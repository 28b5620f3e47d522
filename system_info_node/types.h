// The JavaScript-facing records: the values of each facet's record in the
// widths JavaScript receives (64-bit counts narrowed to their low 32 bits,
// single-precision figures widened exactly to double), fields declared in
// the order their properties are set on the object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "convert.h"
#include "platform/net_address.h"
#include "system_info_core/system_info_core.h"

// A field left out of a record's `from` is an error, not a warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wmissing-field-initializers"

namespace system_info_node::types {

// Each record names the facet record it is made from as `Source` and makes
// itself from it with `from`, by designated initializers: a field named out
// of declaration order, or misnamed, fails to compile, and -Wextra warns of
// one left out (an error below).
template <class T>
struct source {
  using type = typename T::Source;
};
// Maps a list through its element: source_t of a vector<DiskDetail> is a vector of
// DiskDetail::Source. The mappings nest, which ProcessInfo needs for its optional list of
// children.
template <class T>
struct source<std::vector<T>> {
  using type = std::vector<typename source<T>::type>;
};
template <class T>
struct source<std::optional<T>> {
  using type = std::optional<typename source<T>::type>;
};
template <class T>
using source_t = typename source<T>::type;

// T has to be written at the call, as in from<std::vector<IpInfo>>(...), because it cannot be
// deduced back through source_t. Optionals and vectors peel off one layer and call this template
// again, until a record's own `from` is reached.
template <class T>
T from(const source_t<T>& value) {
  if constexpr (is_optional<T>::value) {
    if (!value) return std::nullopt;
    return from<typename T::value_type>(*value);
  } else if constexpr (requires { typename T::value_type; typename T::allocator_type; }) {
    // Order and length are kept. An empty source gives an empty list, which stays distinct from an
    // absent one.
    T list;
    list.reserve(value.size());
    for (const auto& item : value) list.push_back(from<typename T::value_type>(item));
    return list;
  } else {
    return T::from(value);
  }
}

// Keeps the value modulo 2^32: 4294967295 passes unchanged, 4294967296 becomes 0 and 6000000000
// becomes 1705032704. Nothing marks a value that was cut.
constexpr std::uint32_t low32(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// Absent stays absent, so a missing figure is not mistaken for a 0.
constexpr std::optional<std::uint32_t> low32(const std::optional<std::uint64_t>& value) {
  if (!value) return std::nullopt;
  return low32(*value);
}

// Exact, so the float's own rounding becomes visible: 0.1f comes out as about 0.10000000149.
constexpr double widen(float value) { return value; }

constexpr std::optional<double> widen(const std::optional<float>& value) {
  if (!value) return std::nullopt;
  return widen(*value);
}

// Small whole figures stay integers instead of becoming doubles; the source field's type selects
// this overload, and 0 to 255 fit unchanged.
constexpr std::optional<std::uint32_t> widen(const std::optional<std::uint8_t>& value) {
  if (!value) return std::nullopt;
  return std::uint32_t{*value};
}

struct CpuInfo {
  using Source = system_info_core::cpu::CpuInfo;

  std::string modelName;
  std::uint32_t physicalCores;
  std::uint32_t logicalCores;
  double frequency;
  std::optional<double> usage;

  // Pairs each property name with the member that holds its value. The list is kept by hand and
  // nothing checks it against the struct, so a new member needs an entry here as well; the
  // missing-initializer error covers only `from`.
  static constexpr auto fields() {
    return std::tuple{
        field("modelName", &CpuInfo::modelName),
        field("physicalCores", &CpuInfo::physicalCores),
        field("logicalCores", &CpuInfo::logicalCores),
        field("frequency", &CpuInfo::frequency),
        field("usage", &CpuInfo::usage),
    };
  }

  // The core counts are copied without a helper. Narrowing inside braces is diagnosed by the
  // compiler, so a source count grown to 64 bits would be noticed here rather than lose its high
  // bits silently.
  static CpuInfo from(const Source& c) {
    return {
        .modelName = c.modelName,
        .physicalCores = c.physicalCores,
        .logicalCores = c.logicalCores,
        .frequency = widen(c.frequency),
        .usage = widen(c.usage),
    };
  }
};

struct HostInfo {
  using Source = system_info_core::host::HostInfo;

  std::string hostName;
  std::string osName;
  std::string osVersion;
  std::string osType;
  std::string arch;
  // Stays a platform::DateTime in the record; giving it a JavaScript form is left to the later
  // conversion.
  platform::DateTime bootTime;
  std::uint32_t uptime;

  static constexpr auto fields() {
    return std::tuple{
        field("hostName", &HostInfo::hostName),
        field("osName", &HostInfo::osName),
        field("osVersion", &HostInfo::osVersion),
        field("osType", &HostInfo::osType),
        field("arch", &HostInfo::arch),
        field("bootTime", &HostInfo::bootTime),
        field("uptime", &HostInfo::uptime),
    };
  }

  static HostInfo from(const Source& h) {
    return {
        .hostName = h.hostName,
        .osName = h.osName,
        .osVersion = h.osVersion,
        .osType = h.osType,
        .arch = h.arch,
        .bootTime = h.bootTime,
        .uptime = low32(h.uptime),
    };
  }
};

struct MemoryInfo {
  using Source = system_info_core::memory::MemoryInfo;

  // Each count is narrowed on its own, so sums that hold in the source may not hold here: with
  // total 6000000000, used 2000000000 and free 4000000000, only total changes, to 1705032704.
  std::uint32_t total;
  // Taken from the source's own figure, not worked out from the narrowed counts, so it is
  // unaffected by what they lose.
  double usage;
  std::uint32_t used;
  std::uint32_t free;
  // The four swap figures are separate optionals, each absent exactly when its own source field
  // is.
  std::optional<std::uint32_t> swapTotal;
  std::optional<std::uint32_t> swapUsed;
  std::optional<std::uint32_t> swapFree;
  std::optional<double> swapUsage;

  static constexpr auto fields() {
    return std::tuple{
        field("total", &MemoryInfo::total),
        field("usage", &MemoryInfo::usage),
        field("used", &MemoryInfo::used),
        field("free", &MemoryInfo::free),
        field("swapTotal", &MemoryInfo::swapTotal),
        field("swapUsed", &MemoryInfo::swapUsed),
        field("swapFree", &MemoryInfo::swapFree),
        field("swapUsage", &MemoryInfo::swapUsage),
    };
  }

  static MemoryInfo from(const Source& m) {
    return {
        .total = low32(m.total),
        .usage = widen(m.usage),
        .used = low32(m.used),
        .free = low32(m.free),
        .swapTotal = low32(m.swapTotal),
        .swapUsed = low32(m.swapUsed),
        .swapFree = low32(m.swapFree),
        .swapUsage = widen(m.swapUsage),
    };
  }
};

struct GpuInfo {
  using Source = system_info_core::gpu::GpuInfo;

  std::string model;
  // Held as doubles, so the memory figures here do not take the 32-bit cut that MemoryInfo's
  // counts do.
  std::optional<double> memoryTotal;
  std::optional<double> memoryUsed;
  std::optional<double> memoryFree;
  // A whole number, where the CPU and memory records carry usage as a double.
  std::optional<std::uint32_t> usage;

  static constexpr auto fields() {
    return std::tuple{
        field("model", &GpuInfo::model),
        field("memoryTotal", &GpuInfo::memoryTotal),
        field("memoryUsed", &GpuInfo::memoryUsed),
        field("memoryFree", &GpuInfo::memoryFree),
        field("usage", &GpuInfo::usage),
    };
  }

  static GpuInfo from(const Source& g) {
    return {
        .model = g.model,
        .memoryTotal = widen(g.memoryTotal),
        .memoryUsed = widen(g.memoryUsed),
        .memoryFree = widen(g.memoryFree),
        .usage = widen(g.usage),
    };
  }
};

// The one record made from a platform type instead of a facet's record. The address becomes text
// here, while the prefix length is passed on as a number: 24 stands for the IPv4 mask
// 255.255.255.0.
struct IpInfo {
  using Source = platform::AddressEntry;

  std::string ipAddress;
  std::uint8_t netmask;  // the prefix length, not a dotted mask

  static constexpr auto fields() {
    return std::tuple{
        field("ipAddress", &IpInfo::ipAddress),
        field("netmask", &IpInfo::netmask),
    };
  }

  static IpInfo from(const Source& e) {
    return {
        .ipAddress = platform::ip_text(e.address),
        .netmask = e.prefix_length,
    };
  }
};

struct NetworkInfo {
  using Source = system_info_core::network::NetworkInfo;

  std::string name;
  std::vector<IpInfo> ipInfo;
  double upload;
  double download;
  // A double holds whole numbers exactly up to 2^53, so the totals can pass 4294967295 without
  // wrapping, unlike the space counts of the disk records.
  double totalUpload;
  double totalDownload;
  std::string macAddr;

  static constexpr auto fields() {
    return std::tuple{
        field("name", &NetworkInfo::name),
        field("ipInfo", &NetworkInfo::ipInfo),
        field("upload", &NetworkInfo::upload),
        field("download", &NetworkInfo::download),
        field("totalUpload", &NetworkInfo::totalUpload),
        field("totalDownload", &NetworkInfo::totalDownload),
        field("macAddr", &NetworkInfo::macAddr),
    };
  }

  // The call for ipInfo is qualified as types::from because inside this struct the plain name
  // finds the static member, which hides the namespace's template.
  static NetworkInfo from(const Source& n) {
    return {
        .name = n.name,
        .ipInfo = types::from<std::vector<IpInfo>>(n.ipInfo),
        .upload = n.upload,
        .download = n.download,
        .totalUpload = n.totalUpload,
        .totalDownload = n.totalDownload,
        .macAddr = platform::mac_text(n.macAddr),
    };
  }
};

struct DiskDetail {
  using Source = system_info_core::disk::DiskDetail;

  std::string name;
  std::string mount;
  std::uint32_t totalSpace;
  std::uint32_t usedSpace;
  std::uint32_t freeSpace;
  double usage;

  static constexpr auto fields() {
    return std::tuple{
        field("name", &DiskDetail::name),
        field("mount", &DiskDetail::mount),
        field("totalSpace", &DiskDetail::totalSpace),
        field("usedSpace", &DiskDetail::usedSpace),
        field("freeSpace", &DiskDetail::freeSpace),
        field("usage", &DiskDetail::usage),
    };
  }

  static DiskDetail from(const Source& d) {
    return {
        .name = d.name,
        .mount = d.mount,
        .totalSpace = low32(d.totalSpace),
        .usedSpace = low32(d.usedSpace),
        .freeSpace = low32(d.freeSpace),
        .usage = widen(d.usage),
    };
  }
};

struct DiskInfo {
  using Source = system_info_core::disk::DiskInfo;

  // Narrowed from the source's totals, not summed from `disks`. Two disks of 3000000000 each keep
  // that figure in their own entries, while a source total of 6000000000 arrives as 1705032704.
  std::uint32_t totalSpace;
  std::uint32_t totalUsedSpace;
  std::uint32_t totalFreeSpace;
  double totalUsage;
  double readSpeed;
  double writeSpeed;
  std::vector<DiskDetail> disks;

  static constexpr auto fields() {
    return std::tuple{
        field("totalSpace", &DiskInfo::totalSpace),
        field("totalUsedSpace", &DiskInfo::totalUsedSpace),
        field("totalFreeSpace", &DiskInfo::totalFreeSpace),
        field("totalUsage", &DiskInfo::totalUsage),
        field("readSpeed", &DiskInfo::readSpeed),
        field("writeSpeed", &DiskInfo::writeSpeed),
        field("disks", &DiskInfo::disks),
    };
  }

  static DiskInfo from(const Source& d) {
    return {
        .totalSpace = low32(d.totalSpace),
        .totalUsedSpace = low32(d.totalUsedSpace),
        .totalFreeSpace = low32(d.totalFreeSpace),
        .totalUsage = d.totalUsage,
        .readSpeed = widen(d.readSpeed),
        .writeSpeed = widen(d.writeSpeed),
        .disks = types::from<std::vector<DiskDetail>>(d.disks),
    };
  }
};

struct ProcessInfo {
  using Source = system_info_core::process::ProcessInfo;

  std::uint32_t pid;
  std::string name;
  // A record can hold children of its own type only through something like std::vector, which
  // accepts an element type that is still incomplete at this point; an optional<ProcessInfo> would
  // not compile.
  std::optional<std::vector<ProcessInfo>> subList;
  std::uint32_t startTime;
  std::uint32_t runTime;
  std::optional<double> cpuUsage;
  std::optional<double> memoryUsage;
  // Copied as a double without low32, so it may exceed 32 bits, unlike startTime and runTime.
  double usedMemory;

  static constexpr auto fields() {
    return std::tuple{
        field("pid", &ProcessInfo::pid),
        field("name", &ProcessInfo::name),
        field("subList", &ProcessInfo::subList),
        field("startTime", &ProcessInfo::startTime),
        field("runTime", &ProcessInfo::runTime),
        field("cpuUsage", &ProcessInfo::cpuUsage),
        field("memoryUsage", &ProcessInfo::memoryUsage),
        field("usedMemory", &ProcessInfo::usedMemory),
    };
  }

  // Recursive through subList: the template unwraps the optional, then the vector, then calls this
  // function for each child, so the call depth follows the depth of the process tree.
  static ProcessInfo from(const Source& p) {
    return {
        .pid = p.pid,
        .name = p.name,
        .subList = types::from<std::optional<std::vector<ProcessInfo>>>(p.subList),
        .startTime = low32(p.startTime),
        .runTime = low32(p.runTime),
        .cpuUsage = widen(p.cpuUsage),
        .memoryUsage = widen(p.memoryUsage),
        .usedMemory = p.usedMemory,
    };
  }
};

}  // namespace system_info_node::types

#pragma GCC diagnostic pop

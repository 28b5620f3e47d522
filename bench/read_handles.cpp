// Reading many small kernel files: through one open directory handle
// (openat of "<pid>/stat" in /proc) against a path rebuilt from the root for
// each file (open of "/proc/<pid>/stat"), over the same files, rounds
// alternating. Prints the median time per file of each and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const platform::Os& os = platform::live_os();
  platform::Dir proc = os.open_dir("proc");
  std::vector<platform::DirEntry> entries;
  std::vector<std::string> pids;
  if (os.list_dir(proc, entries)) {
    for (const auto& e : entries) {
      if (!e.name.empty() && e.name.find_first_not_of("0123456789") == std::string::npos) {
        pids.push_back(e.name);
      }
    }
  }
  // 200 files, repeating the processes there are when there are fewer.
  std::vector<std::string> names, paths;
  for (std::size_t i = 0; !pids.empty() && i < 200; ++i) {
    names.push_back(pids[i % pids.size()] + "/stat");
    paths.push_back("proc/" + names.back());
  }
  if (names.empty()) {
    std::puts("no processes listed");
    return 1;
  }

  std::string buffer;
  std::size_t bytes = 0;
  std::vector<double> by_handle, by_path;
  for (int round = 0; round < 200; ++round) {
    auto start = Clock::now();
    for (const auto& name : names) bytes += os.read_file_at(proc, name, buffer) ? buffer.size() : 0;
    auto middle = Clock::now();
    for (const auto& path : paths) bytes += os.read_file(path, buffer) ? buffer.size() : 0;
    auto end = Clock::now();
    by_handle.push_back(std::chrono::duration<double, std::micro>(middle - start).count());
    by_path.push_back(std::chrono::duration<double, std::micro>(end - middle).count());
  }
  double handle = median(by_handle) / static_cast<double>(names.size());
  double path = median(by_path) / static_cast<double>(names.size());
  std::printf("\nreading %zu small files (/proc/<pid>/stat), per file, µs (%zu bytes read)\n",
              names.size(), bytes);
  std::printf("  through one directory handle (openat)   median %10.2f\n", handle);
  std::printf("  by path from the root (open)            median %10.2f   ratio %.3f\n", path,
              handle / path);
  return 0;
}

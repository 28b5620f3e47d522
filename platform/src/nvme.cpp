/*
 * Lists the NVMe controllers found in sysfs, sorted by name, with those attributes that could be
 * read. A controller whose directory does not open is left out and noted in the returned Source,
 * while the others are still delivered.
 */
#include "platform/nvme.h"

#include <algorithm>
#include <cerrno>

#include "platform/sysfs_attribute.h"

namespace platform {

Source read_nvme(const Os& os, std::vector<NvmeController>& out) {
  out.clear();
  Dir nvme = os.open_dir("sys/class/nvme");
  // No class directory means an empty list, not a failure.
  if (!nvme.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  std::vector<DirEntry> entries;
  if (!os.list_dir(nvme, entries)) return Source::unreadable_now();
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  FirstFailure failure;
  std::string text;
  for (DirEntry& e : entries) {
    Dir dir = os.open_dir_at(nvme, e.name);
    if (!dir.is_open()) {
      failure.unreadable();
      continue;
    }
    NvmeController c;
    // The move empties the entry's claim on its name, so the directory has to be opened before
    // this.
    c.name = std::move(e.name);
    auto attribute = [&](std::string_view name) -> std::optional<std::string> {
      std::optional<std::string_view> word = read_attribute(os, dir, name, text);
      if (!word) return std::nullopt;
      // Copied out before the shared text buffer is used for the next attribute.
      return std::string(*word);
    };
    c.model = attribute("model");
    c.serial = attribute("serial");
    c.firmware_rev = attribute("firmware_rev");
    c.state = attribute("state");
    out.push_back(std::move(c));
  }
  return failure.source;
}

}  // namespace platform

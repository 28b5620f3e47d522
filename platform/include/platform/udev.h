// The udev database's record of a device, /run/udev/data/<kind><major>:<minor>
// ("b8:0" for the block device 8:0): the properties udev found for it, such
// as its model, serial number and path on the bus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os.h"

namespace platform {

// One property, "E:KEY=VALUE": views into the text parsed.
using UdevProperty = std::pair<std::string_view, std::string_view>;

// Every property line of a record, in the file's order, into `out`
// (cleared first). Lines of other kinds (S: links, I: the init time, ...) and
// a property line without "=" or with an empty key are passed over.
void parse_udev_properties(std::string_view text, std::vector<UdevProperty>& out);

// The value of `key` among `properties`; empty when it has none.
std::string_view udev_property(const std::vector<UdevProperty>& properties, std::string_view key);

// Opens the database directory, run/udev/data; not open where udev keeps
// none (most containers).
Dir open_udev_data(const Os& os);

// Reads the record of block device major:minor from the open database
// directory into `text`; false when it has none.
bool read_udev_block_device(const Os& os, const Dir& data, std::uint64_t major, std::uint64_t minor,
                            std::string& text);

}  // namespace platform

// sys/class/dmi/id: what the firmware's DMI tables say of the machine, one
// attribute file each (bios_vendor, product_name, ...).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The attribute files read, in this order.
inline constexpr std::array<std::string_view, 21> kDmiAttributes = {
    "bios_date",       "bios_release",    "bios_vendor",    "bios_version",
    "board_asset_tag", "board_name",      "board_serial",   "board_vendor",
    "board_version",   "chassis_asset_tag", "chassis_serial", "chassis_type",
    "chassis_vendor",  "chassis_version", "product_family", "product_name",
    "product_serial",  "product_sku",     "product_uuid",   "product_version",
    "sys_vendor",
};

// Each attribute's text without the blanks around it ("" for a blank
// file), by the index of its name in kDmiAttributes; absent when the
// kernel has no such file or lets only root read it (the serial numbers
// and the UUID are mode 0400).
struct Dmi {
  std::array<std::optional<std::string>, kDmiAttributes.size()> values;
};

// The value of an attribute file's text: the text less the blanks and line
// feed around it, a view into `text`.
std::string_view parse_dmi_value(std::string_view text);

// Reads sys/class/dmi/id into `out` (replaced). Nothing (and read) when the
// machine has no DMI (no such directory: virtual machines of some
// hypervisors, most ARM boards). Unreadable when the directory cannot be
// opened for another reason, or a file fails for a reason other than its
// absence or its mode; its value is then absent.
Source read_dmi(const Os& os, std::optional<Dmi>& out);

}  // namespace platform

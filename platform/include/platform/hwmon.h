// sys/class/hwmon: the hardware monitoring chips and their sensor files.
//
// Each hwmonN directory is a chip. Its sensor files are named
// <type><number>_<item> ("temp1_input", "fan2_min", "in0_label"), or
// <type><number> alone ("pwm1"), or, for the chip-wide attributes, the type
// alone ("beep_enable", "update_interval", "vrm"). Values are integers in
// milli-units (millidegrees Celsius, millivolts, milliamperes), microwatts,
// microjoules, revolutions per minute; a label is text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The parts of a sensor file's name.
struct SensorFileName {
  std::string_view type;      // "temp", "fan", "beep_enable"
  std::string_view number;    // "1"; "0" when the name has none
  std::string_view property;  // "input", "crit_alarm"; empty when the name has none
};

// Splits `name` as <type><number>_<property>: the type is the text before
// the first digit, the number the digits after it, the property what follows
// the '_' after them. Nothing when the type is not one of the sensor types
// of the hwmon interface (in, cpu, fan, pwm, temp, curr, power, energy,
// humidity, intrusion and the chip-wide beep_enable, update_interval, vrm),
// or when the digits are followed by anything but '_' and a property.
std::optional<SensorFileName> parse_sensor_file_name(std::string_view name);

// A sensor file's value: its text without the line feeds after it, a
// decimal with an optional '-' and an optional fraction ("45000", "-1500").
// Nothing for anything else (blanks included, which the kernel never
// writes around a figure).
std::optional<double> parse_sensor_value(std::string_view text);

// `text` lower-cased, every character other than a-z, 0-9, ':' and '_'
// turned into '_', and the '_' at both ends removed: the form a chip's name
// takes in a label ("nct6775.656" gives "nct6775_656").
std::string clean_hwmon_name(std::string_view text);

// The name a chip goes by, stable across boots where the hwmonN number is
// not: from the resolved path of its `device` link, the cleaned name of the
// device's parent directory and of the device joined by '_'
// ("/sys/devices/platform/coretemp.0" gives "platform_coretemp_0"), or the
// device's alone when its parent's cleans to nothing; else the cleaned
// `name` file; else the cleaned last part of the chip directory's own
// resolved path ("hwmon3"). Empty when none of them gives a name.
std::string hwmon_chip(std::optional<std::string_view> device_path,
                       std::optional<std::string_view> name_file,
                       std::string_view chip_path);

// One sensor file of a chip.
struct HwmonAttribute {
  std::string sensor;    // type and number: "temp1", "beep_enable0"
  std::string type;      // "temp"
  std::string property;  // "input", "crit_alarm", "" for "pwm1" and the like
  std::optional<double> value;  // absent when the file is not a figure
  std::string label;     // the text of a "label" file, line feeds after it removed
};

struct HwmonChip {
  std::string chip;                      // as `hwmon_chip` names it
  std::optional<std::string> chip_name;  // the cleaned `name` file, when it gives one
  std::vector<HwmonAttribute> attributes;
};

// Reads every chip of sys/class/hwmon into `out` (replaced), in the order
// of the listing: the sensor files of hwmonN and, as older drivers keep
// them there, of hwmonN/device (which win over a file of the same name).
// A file that cannot be read is left out. Unreadable when sys/class/hwmon
// cannot be listed (ENOENT on a machine without chips); a chip that cannot
// be named is left out.
Source read_hwmon(const Os& os, std::vector<HwmonChip>& out);

}  // namespace platform

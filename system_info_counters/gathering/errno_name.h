// The symbolic names of errno values, as the counters' records give a
// failed call's error.
#pragma once

#include <string>

namespace system_info_counters {

// The symbolic name of an errno value ("EACCES"); "errno 123" for a value
// the table lacks.
std::string errno_name(int error);

}  // namespace system_info_counters

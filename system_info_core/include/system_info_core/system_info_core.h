// The facets of the machine, one module each. Every operation returns a
// plain record built afresh and never fails: a source that cannot be read
// gives the neutral values its facet documents.
#pragma once

#include "system_info_core/cpu.h"
#include "system_info_core/disk.h"
#include "system_info_core/gpu.h"
#include "system_info_core/host.h"
#include "system_info_core/memory.h"
#include "system_info_core/network.h"
#include "system_info_core/process.h"

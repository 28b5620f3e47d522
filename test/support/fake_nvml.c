/* A stand-in for the NVIDIA Management Library, built as
 * libnvidia-ml.so.1 so that the add-on's real loading code can be run
 * against it on a machine without an NVIDIA device.
 *
 * FAKE_NVML_SCENARIO, read on every call, picks how it behaves:
 *   device          (or unset) one device: "Fake Adapter 8 GB", 8,589,934,592
 *                   bytes total, 8,466,477,803 used, 123,456,789 free,
 *                   37 % gpu and 55 % memory utilization
 *   no-utilization  as device, but the utilization cannot be read
 *   usage-300       as device, with a gpu utilization of 300
 *   no-device       there is no device 0
 *   init-fails      nvmlInit_v2 fails
 *   name-fails      the name cannot be read
 *   bad-name        the name is not valid UTF-8
 *   long-name       the name fills all 96 bytes without a NUL
 *   memory-fails    the memory record cannot be read
 *
 * When FAKE_NVML_LOG names a file, every call appends a line to it: the
 * entry point's name, or "bad-call <name>" when the caller broke the
 * contract (a wrong index, length or version word, a buffer or record that
 * was not zero-filled, a call before nvmlInit_v2 or after nvmlShutdown). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

enum { SUCCESS = 0, FAILURE = 1 };

struct Memory {
  uint32_t version;
  uint64_t total;
  uint64_t reserved;
  uint64_t free;
  uint64_t used;
};

struct Utilization {
  uint32_t gpu;
  uint32_t memory;
};

struct Device {
  int unused;
};

static struct Device the_device;
static int initialised;

static const char* scenario(void) {
  const char* s = getenv("FAKE_NVML_SCENARIO");
  return s ? s : "device";
}

static int is(const char* name) { return strcmp(scenario(), name) == 0; }

static void record(const char* what, const char* entry) {
  const char* path = getenv("FAKE_NVML_LOG");
  if (!path) return;
  FILE* log = fopen(path, "a");
  if (!log) return;
  fprintf(log, "%s%s\n", what, entry);
  fclose(log);
}

/* Logs the call; a call that breaks the contract is logged as such and
 * fails. */
static int enter(const char* entry, int contract_kept) {
  if (!contract_kept) {
    record("bad-call ", entry);
    return 0;
  }
  record("", entry);
  return 1;
}

static int all_zero(const void* data, size_t size) {
  const unsigned char* p = data;
  for (size_t i = 0; i < size; ++i) {
    if (p[i] != 0) return 0;
  }
  return 1;
}

EXPORT int nvmlInit_v2(void) {
  if (!enter("nvmlInit_v2", !initialised)) return FAILURE;
  if (is("init-fails")) return FAILURE;
  initialised = 1;
  return SUCCESS;
}

EXPORT int nvmlShutdown(void) {
  if (!enter("nvmlShutdown", initialised)) return FAILURE;
  initialised = 0;
  return SUCCESS;
}

EXPORT int nvmlDeviceGetHandleByIndex_v2(unsigned index, struct Device** device) {
  if (!enter("nvmlDeviceGetHandleByIndex_v2", initialised && index == 0 && device)) return FAILURE;
  if (is("no-device")) return FAILURE;
  *device = &the_device;
  return SUCCESS;
}

EXPORT int nvmlDeviceGetName(struct Device* device, char* name, unsigned length) {
  if (!enter("nvmlDeviceGetName",
             initialised && device == &the_device && length == 96 && all_zero(name, length))) {
    return FAILURE;
  }
  if (is("name-fails")) return FAILURE;
  if (is("bad-name")) {
    strcpy(name, "Fake \xff\xfe Adapter");
  } else if (is("long-name")) {
    memset(name, 'N', length);
  } else {
    strcpy(name, "Fake Adapter 8 GB");
  }
  return SUCCESS;
}

EXPORT int nvmlDeviceGetMemoryInfo_v2(struct Device* device, struct Memory* memory) {
  int kept = initialised && device == &the_device && memory->version == 0x02000028u &&
             memory->total == 0 && memory->reserved == 0 && memory->free == 0 && memory->used == 0;
  if (!enter("nvmlDeviceGetMemoryInfo_v2", kept)) return FAILURE;
  if (is("memory-fails")) return FAILURE;
  memory->total = 8589934592u;
  memory->reserved = 1000;
  memory->free = 123456789u;
  memory->used = 8466477803u;
  return SUCCESS;
}

EXPORT int nvmlDeviceGetUtilizationRates(struct Device* device, struct Utilization* rates) {
  if (!enter("nvmlDeviceGetUtilizationRates", initialised && device == &the_device && rates)) {
    return FAILURE;
  }
  if (is("no-utilization")) return FAILURE;
  rates->gpu = is("usage-300") ? 300 : 37;
  rates->memory = 55;
  return SUCCESS;
}

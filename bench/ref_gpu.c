/* What getGpuInfo does, in plain C: load libnvidia-ml.so.1 and, when it
 * loads, the six NVML calls for device 0; otherwise (or when NVML cannot
 * describe the device) `lspci -v` looked up on PATH, started with empty
 * standard input and standard error to /dev/null, its output read to the
 * end and searched for an adapter, and its status reaped. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdint.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "reference.h"

extern char** environ;

static volatile size_t sink;

struct memory_v2 {
  uint32_t version;
  uint64_t total, reserved, free, used;
};

struct utilization {
  uint32_t gpu, memory;
};

/* dlsym's object pointer as a function pointer, without the cast ISO C
 * leaves undefined. */
static void resolve(void* library, const char* name, void* entry, size_t size) {
  void* symbol = dlsym(library, name);
  if (symbol == NULL) {
    memset(entry, 0, size);
  } else {
    memcpy(entry, &symbol, size);
  }
}

static int nvml(void) {
  void* library = dlopen("libnvidia-ml.so.1", RTLD_LAZY);
  if (library == NULL) return 0;
  int (*init)(void), (*shutdown)(void), (*by_index)(unsigned, void**);
  int (*name)(void*, char*, unsigned), (*memory)(void*, struct memory_v2*);
  int (*utilization)(void*, struct utilization*);
  resolve(library, "nvmlInit_v2", &init, sizeof init);
  resolve(library, "nvmlShutdown", &shutdown, sizeof shutdown);
  resolve(library, "nvmlDeviceGetHandleByIndex_v2", &by_index, sizeof by_index);
  resolve(library, "nvmlDeviceGetName", &name, sizeof name);
  resolve(library, "nvmlDeviceGetMemoryInfo_v2", &memory, sizeof memory);
  resolve(library, "nvmlDeviceGetUtilizationRates", &utilization, sizeof utilization);
  int described = 0;
  if (init && shutdown && init() == 0) {
    void* device;
    char text[96] = {0};
    struct memory_v2 m = {.version = 0x02000028};
    struct utilization u;
    if (by_index && by_index(0, &device) == 0 && name && name(device, text, sizeof text) == 0 &&
        memory && memory(device, &m) == 0) {
      described = 1;
      sink = m.total + m.used + m.free + strnlen(text, sizeof text);
      if (utilization && utilization(device, &u) == 0) sink += u.gpu;
    }
    shutdown();
  }
  dlclose(library);
  return described;
}

static void lspci(void) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  char* argv[] = {"lspci", "-v", NULL};
  pid_t pid;
  int started = posix_spawnp(&pid, "lspci", &actions, NULL, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (started) {
    char chunk[16384];
    size_t found = 0;
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0) {
      found += memmem(chunk, (size_t)n, "VGA", 3) != NULL;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    sink = found + (size_t)status;
  }
  close(out[0]);
}

void ref_gpu(void) {
  if (!nvml()) lspci();
}

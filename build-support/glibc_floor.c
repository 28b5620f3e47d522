/* Linked into every native module built against glibc, so that the module
 * asks for nothing newer than glibc 2.28, the C library of the oldest
 * distributions the official Node.js 18 and 20 Linux builds run on (RHEL 8,
 * Debian 10, Ubuntu 20.04), whatever glibc the build machine has.
 *
 * Three kinds of symbol would raise the need when built on a newer glibc:
 *
 * - dlopen, dlsym, dlclose, pthread_create, pthread_attr_setstacksize,
 *   pthread_detach and
 *   pthread_condattr_setclock moved from libdl and libpthread into libc in
 *   2.34, which gave them a new version. The link wraps them (-Wl,--wrap=dlopen and so on, see
 *   CMakeLists.txt): every call in the module reaches the __wrap_ function
 *   below, which calls the symbol bound to the version every glibc of the
 *   processor has had (libc keeps that version for programs linked before
 *   2.34; before 2.34 it is libdl's or libpthread's, which the module then
 *   names as needed).
 *
 * - pthread_cond_clockwait (2.30), which the C++ runtime's condition
 *   variables call for a deadline on the steady clock. The wrapper calls it
 *   where the running glibc has it, and otherwise waits with
 *   pthread_cond_timedwait until the same instant on the real-time clock,
 *   as the C++ runtime itself does where the call is missing.
 *
 * - fstat (2.33), which before 2.33 was an inline call of __fxstat in the
 *   headers. The wrapper calls __fxstat, which every glibc has exported
 *   since the processor's first version, with the processor's structure
 *   version.
 *
 * - __libc_single_threaded (2.32) is read by the C++ runtime linked into the
 *   module, to skip atomic reference counts while a process has one thread.
 *   The module defines its own, hidden and always 0 ("more than one thread
 *   may run"), so the runtime always counts atomically: what it did before
 *   2.32, and right in Node.js, which starts threads before any add-on.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#if defined(__GLIBC__)

/* The first version of each symbol below: the processor's first glibc
 * version, or on x86-64 the later one that added pthread_condattr_setclock. */
#if defined(__x86_64__)
#define SYSTEM_INFO_GLIBC_BASE "GLIBC_2.2.5"
#define SYSTEM_INFO_GLIBC_SETCLOCK "GLIBC_2.3.3"
#elif defined(__aarch64__)
#define SYSTEM_INFO_GLIBC_BASE "GLIBC_2.17"
#define SYSTEM_INFO_GLIBC_SETCLOCK "GLIBC_2.17"
#endif

/* On another processor (a build from source there) the calls go to the
 * build machine's own version (the linker's __real_ name), as without the
 * wrap. */
#if defined(SYSTEM_INFO_GLIBC_BASE)
#define FLOOR(name) name
__asm__(".symver dlopen,dlopen@" SYSTEM_INFO_GLIBC_BASE);
__asm__(".symver dlsym,dlsym@" SYSTEM_INFO_GLIBC_BASE);
__asm__(".symver dlclose,dlclose@" SYSTEM_INFO_GLIBC_BASE);
__asm__(".symver pthread_create,pthread_create@" SYSTEM_INFO_GLIBC_BASE);
__asm__(".symver pthread_attr_setstacksize,pthread_attr_setstacksize@" SYSTEM_INFO_GLIBC_BASE);
__asm__(".symver pthread_detach,pthread_detach@" SYSTEM_INFO_GLIBC_BASE);
__asm__(".symver pthread_condattr_setclock,pthread_condattr_setclock@" SYSTEM_INFO_GLIBC_SETCLOCK);
int __fxstat(int version, int fd, struct stat *buf);
__asm__(".symver __fxstat,__fxstat@" SYSTEM_INFO_GLIBC_BASE);
/* The version of struct stat the kernel's own layout has: _STAT_VER_KERNEL
 * on x86-64, _STAT_VER_LINUX on arm64, as glibc's headers named them. */
#if defined(__x86_64__)
#define SYSTEM_INFO_STAT_VERSION 1
#else
#define SYSTEM_INFO_STAT_VERSION 0
#endif
#define FSTAT(fd, buf) __fxstat(SYSTEM_INFO_STAT_VERSION, fd, buf)
#else
#define FLOOR(name) __real_##name
void *__real_dlopen(const char *file, int mode);
void *__real_dlsym(void *handle, const char *symbol);
int __real_dlclose(void *handle);
int __real_pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg);
int __real_pthread_attr_setstacksize(pthread_attr_t *attr, size_t size);
int __real_pthread_detach(pthread_t thread);
int __real_pthread_condattr_setclock(pthread_condattr_t *attr, clockid_t clock);
int __real_fstat(int fd, struct stat *buf);
#define FSTAT(fd, buf) __real_fstat(fd, buf)
#endif

__attribute__((visibility("hidden"))) int __wrap_fstat(int fd, struct stat *buf) {
  return FSTAT(fd, buf);
}

__attribute__((visibility("hidden"))) void *__wrap_dlopen(const char *file, int mode) {
  return FLOOR(dlopen)(file, mode);
}

__attribute__((visibility("hidden"))) void *__wrap_dlsym(void *handle, const char *symbol) {
  return FLOOR(dlsym)(handle, symbol);
}

__attribute__((visibility("hidden"))) int __wrap_dlclose(void *handle) {
  return FLOOR(dlclose)(handle);
}

__attribute__((visibility("hidden"))) int __wrap_pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                                                               void *(*start)(void *), void *arg) {
  return FLOOR(pthread_create)(thread, attr, start, arg);
}

__attribute__((visibility("hidden"))) int __wrap_pthread_attr_setstacksize(pthread_attr_t *attr, size_t size) {
  return FLOOR(pthread_attr_setstacksize)(attr, size);
}

__attribute__((visibility("hidden"))) int __wrap_pthread_detach(pthread_t thread) {
  return FLOOR(pthread_detach)(thread);
}

__attribute__((visibility("hidden"))) int __wrap_pthread_condattr_setclock(pthread_condattr_t *attr, clockid_t clock) {
  return FLOOR(pthread_condattr_setclock)(attr, clock);
}

typedef int (*clockwait_fn)(pthread_cond_t *, pthread_mutex_t *, clockid_t, const struct timespec *);

/* The running glibc's pthread_cond_clockwait, or null before 2.30; looked up
 * once (two threads looking it up at once find the same). */
static clockwait_fn running_clockwait(void) {
  static clockwait_fn found;
  static int looked;
  if (!__atomic_load_n(&looked, __ATOMIC_ACQUIRE)) {
    void *symbol = FLOOR(dlsym)(RTLD_DEFAULT, "pthread_cond_clockwait");
    clockwait_fn fn;
    memcpy(&fn, &symbol, sizeof fn); /* a function's address, as dlsym(3) returns it */
    __atomic_store_n(&found, fn, __ATOMIC_RELAXED);
    __atomic_store_n(&looked, 1, __ATOMIC_RELEASE);
  }
  return __atomic_load_n(&found, __ATOMIC_RELAXED);
}

__attribute__((visibility("hidden"))) int __wrap_pthread_cond_clockwait(pthread_cond_t *cond, pthread_mutex_t *mutex,
                                                                       clockid_t clock, const struct timespec *deadline) {
  clockwait_fn native = running_clockwait();
  if (native) return native(cond, mutex, clock, deadline);
  if (clock == CLOCK_REALTIME) return pthread_cond_timedwait(cond, mutex, deadline);
  if (clock != CLOCK_MONOTONIC) return EINVAL;
  /* The same instant on the real-time clock: now there, plus what is left
   * until the deadline on the monotonic clock (nothing when it has passed). */
  struct timespec now, real;
  clock_gettime(CLOCK_MONOTONIC, &now);
  clock_gettime(CLOCK_REALTIME, &real);
  long long left = (long long)(deadline->tv_sec - now.tv_sec) * 1000000000LL + (deadline->tv_nsec - now.tv_nsec);
  if (left < 0) left = 0;
  long long nanoseconds = real.tv_nsec + left % 1000000000LL;
  struct timespec until = {.tv_sec = real.tv_sec + (time_t)(left / 1000000000LL) + (time_t)(nanoseconds / 1000000000LL),
                           .tv_nsec = (long)(nanoseconds % 1000000000LL)};
  return pthread_cond_timedwait(cond, mutex, &until);
}

__attribute__((visibility("hidden"))) char __libc_single_threaded = 0;

#endif

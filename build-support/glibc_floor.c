/* Linked into every native module built against glibc, so that the module
 * asks for nothing newer than glibc 2.28, the C library of the oldest
 * distributions the official Node.js 18 and 20 Linux builds run on (RHEL 8,
 * Debian 10, Ubuntu 20.04), whatever glibc the build machine has.
 *
 * Two kinds of symbol would raise the need when built on a newer glibc:
 *
 * - dlopen, dlsym and dlclose moved from libdl into libc in 2.34, which gave
 *   them a new version. The link wraps them (-Wl,--wrap=dlopen and so on, see
 *   CMakeLists.txt): every call in the module reaches the __wrap_ function
 *   below, which calls the symbol bound to the version every glibc of the
 *   processor has had (libc keeps that version for programs linked before
 *   2.34; before 2.34 it is libdl's, which the module then names as needed).
 *
 * - __libc_single_threaded (2.32) is read by the C++ runtime linked into the
 *   module, to skip atomic reference counts while a process has one thread.
 *   The module defines its own, hidden and always 0 ("more than one thread
 *   may run"), so the runtime always counts atomically: what it did before
 *   2.32, and right in Node.js, which starts threads before any add-on.
 */
#include <dlfcn.h>

#if defined(__GLIBC__)

#if defined(__x86_64__)
#define SYSTEM_INFO_GLIBC_BASE "GLIBC_2.2.5"
#elif defined(__aarch64__)
#define SYSTEM_INFO_GLIBC_BASE "GLIBC_2.17"
#endif

/* On another processor (a build from source there) the calls go to the
 * build machine's own version, as without the wrap. */
#if defined(SYSTEM_INFO_GLIBC_BASE)
__asm__(".symver dlopen,dlopen@" SYSTEM_INFO_GLIBC_BASE);
__asm__(".symver dlsym,dlsym@" SYSTEM_INFO_GLIBC_BASE);
__asm__(".symver dlclose,dlclose@" SYSTEM_INFO_GLIBC_BASE);
#endif

__attribute__((visibility("hidden"))) void *__wrap_dlopen(const char *file, int mode) {
  return dlopen(file, mode);
}

__attribute__((visibility("hidden"))) void *__wrap_dlsym(void *handle, const char *symbol) {
  return dlsym(handle, symbol);
}

__attribute__((visibility("hidden"))) int __wrap_dlclose(void *handle) {
  return dlclose(handle);
}

__attribute__((visibility("hidden"))) char __libc_single_threaded = 0;

#endif

'use strict';

// The package's native modules: each is a CMake target of CMakeLists.txt
// whose file is <name>.node, shipped prebuilt for every processor of
// PREBUILT_TARGETS and loaded by binary.js. `functions` are its exports,
// in order: off Linux the loader gives an object of these names whose every
// function throws. The prepack step, the install step and the tests go
// through this list.
const NATIVE_MODULES = [
  {
    name: 'system_info_node',
    functions: [
      'getCpuInfo',
      'getGpuInfo',
      'getHostInfo',
      'getDiskInfo',
      'getMemoryInfo',
      'getNetworkInfo',
      'getProcessInfo',
      'getCurrentNetwork',
      'getCurrentProcessInfo',
    ],
  },
  { name: 'system_info_counters', functions: ['readCounters'] },
];

// The prebuilt binaries of every native module: prebuilds/<dir>/<name>.<tags>.node,
// named as node-gyp-build's rules select them. An arm64 Node.js asks for
// ARM version 8, hence the armv8 tag; on x64 node-gyp-build asks for no ARM
// version, and a file without the tag fits any. Both need glibc 2.28 or later.
const PREBUILT_TARGETS = [
  { dir: 'linux-x64', tags: 'napi.glibc', machine: 'x86-64', processor: 'x86_64', toolchain: null },
  {
    dir: 'linux-arm64',
    tags: 'napi.armv8.glibc',
    machine: 'AArch64',
    processor: 'aarch64',
    toolchain: 'build-support/aarch64-linux-gnu.cmake',
  },
];

module.exports = { NATIVE_MODULES, PREBUILT_TARGETS };

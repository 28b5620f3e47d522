'use strict';

const fs = require('node:fs');
const os = require('node:os');
const { spawnSync } = require('node:child_process');

// The "Key: value kB" lines of /proc/meminfo as a map of KiB numbers.
function readMeminfo() {
  const figures = new Map();
  for (const line of fs.readFileSync('/proc/meminfo', 'utf8').split('\n')) {
    const m = /^(\w+):\s+(\d+)/.exec(line);
    if (m) figures.set(m[1], Number(m[2]));
  }
  return figures;
}

// A percentage computed in single precision, division first, as the add-on
// computes it.
function singlePercent(part, whole) {
  return Math.fround(Math.fround(Math.fround(part) / Math.fround(whole)) * 100);
}

// True when the dynamic loader's cache lists NVML: the GPU facet then
// answers from it before any PCI listing.
function nvmlInstalled() {
  const cache = spawnSync('ldconfig', ['-p'], { encoding: 'utf8' });
  return cache.status === 0 && cache.stdout.includes('libnvidia-ml.so.1');
}

// Why this Node.js runs under a processor emulator (qemu-user, whose uname
// answers for the emulated processor while the kernel's own sysctl tells the
// real one), or null when it runs natively.
function emulation() {
  let kernel;
  try {
    kernel = fs.readFileSync('/proc/sys/kernel/arch', 'utf8').trim();
  } catch {
    return null;
  }
  return kernel === os.machine() ? null : `this ${os.machine()} Node.js runs under an emulator, on a kernel for ${kernel}`;
}

const EMULATED = emulation();

// The skip option of a test that cannot hold under emulation, and why.
const unlessEmulated = (why) => ({ skip: EMULATED ? `${EMULATED}: ${why}` : false });

// What qemu-user does to the files of the process itself, for the tests
// that compare them with Node.js or with the kernel's /proc/<pid> files.
const EMULATOR_PROC_SELF =
  "the emulator answers /proc/self/stat itself, with 0 for the process's times and memory sizes and a start time of its own reckoning";

module.exports = { readMeminfo, singlePercent, nvmlInstalled, unlessEmulated, EMULATOR_PROC_SELF };

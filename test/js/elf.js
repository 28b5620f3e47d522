'use strict';

// What binutils say about a built add-on, for the tests of the binary the
// loader picks and of the prebuilt binary in the tarball. Each reading is
// null when the tool is not installed.

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

function tool(name, args) {
  try {
    return execFileSync(name, args, { encoding: 'utf8' });
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

// Names of the dynamic symbols the object defines.
function exportedSymbols(file) {
  const out = tool('nm', ['-D', '--defined-only', file]);
  return out && out.trim().split('\n').map((line) => line.split(' ').pop());
}

// The lines of the dynamic section: flags and needed libraries.
function dynamicSection(file) {
  const out = tool('readelf', ['-d', '-W', file]);
  if (out === null) return null;
  const flags1 = out.split('\n').find((line) => line.includes('(FLAGS_1)')) ?? '';
  const needed = [...out.matchAll(/\(NEEDED\)\s+Shared library: \[(.+)\]/g)].map((m) => m[1]);
  return { flags1, needed };
}

function sectionNames(file) {
  const out = tool('readelf', ['-S', '-W', file]);
  return out && [...out.matchAll(/^\s*\[\s*\d+\]\s+(\S+)/gm)].map((m) => m[1]);
}

const compareVersions = (a, b) => {
  const [x, y] = [a, b].map((v) => v.split('.').map(Number));
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    if ((x[i] ?? 0) !== (y[i] ?? 0)) return (x[i] ?? 0) - (y[i] ?? 0);
  }
  return 0;
};

// The oldest glibc that has every symbol version the object needs: the
// highest GLIBC_x.y of its version-needs section (.gnu.version_r); "none"
// when it names none.
function glibcFloor(file) {
  const out = tool('readelf', ['-V', '-W', file]);
  if (out === null) return null;
  const needs = out.split(/^Version needs section/m)[1]?.split(/^\S/m)[0] ?? '';
  const versions = [...needs.matchAll(/Name: GLIBC_(\d+(?:\.\d+)+)/g)].map((m) => m[1]);
  return versions.sort(compareVersions).pop() ?? 'none';
}

// The highest glibc the README's Platforms section says the prebuilt
// binaries need.
function readmeGlibcFloor() {
  const readme = fs.readFileSync(path.resolve(__dirname, '../../README.md'), 'utf8');
  const platforms = readme.split(/^## Platforms$/m)[1]?.split(/^## /m)[0] ?? '';
  return /needs? glibc (\d+(?:\.\d+)+) or later/.exec(platforms)?.[1] ?? null;
}

// The processor an ELF file is built for, as readelf names it.
function machineOf(file) {
  const out = tool('readelf', ['-h', '-W', file]);
  return out && /^\s*Machine:\s*(.+)$/m.exec(out)[1].trim();
}

// The oldest glibc a prebuilt binary may ask for: that of the official
// Node.js 18 and 20 Linux builds.
const GLIBC_FLOOR = '2.28';

// The libraries a prebuilt binary may need: the C library's own (libdl and
// libpthread are parts of libc from glibc 2.34 on) and libgcc_s, which every
// Node.js loads.
const ALLOWED_NEEDED = /^(libc|libm|libdl|libpthread|libgcc_s)\.so\.\d+$|^ld-linux/;

// How a prebuilt binary built for `target` (an entry of PREBUILT_TARGETS)
// falls short of what the package promises of it: processor, stripped, the
// module entry its one export, never unloaded, bound at load, needing only the
// C library and libgcc_s, and glibc GLIBC_FLOOR at most. Empty when it
// keeps every promise; null without binutils.
function prebuiltFaults(file, target) {
  const machine = machineOf(file);
  if (machine === null) return null;
  const faults = [];
  if (!machine.toLowerCase().includes(target.machine.toLowerCase())) faults.push(`built for ${machine}`);
  if (sectionNames(file).includes('.symtab')) faults.push('not stripped');
  const exported = exportedSymbols(file);
  if (exported.join() !== 'napi_register_module_v1') faults.push(`exports ${exported.join(', ')}`);
  const { flags1, needed } = dynamicSection(file);
  for (const flag of ['NOW', 'NODELETE']) {
    if (!new RegExp(`\\b${flag}\\b`).test(flags1)) faults.push(`no ${flag} in FLAGS_1`);
  }
  const extra = needed.filter((lib) => !ALLOWED_NEEDED.test(lib));
  if (extra.length > 0) faults.push(`needs ${extra.join(', ')}`);
  const floor = glibcFloor(file);
  if (compareVersions(floor, GLIBC_FLOOR) > 0) faults.push(`needs glibc ${floor}`);
  return faults;
}

module.exports = {
  exportedSymbols,
  dynamicSection,
  sectionNames,
  glibcFloor,
  readmeGlibcFloor,
  machineOf,
  GLIBC_FLOOR,
  prebuiltFaults,
};

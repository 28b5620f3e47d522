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

// The glibc the README promises the prebuilt binary needs.
function readmeGlibcFloor() {
  const readme = fs.readFileSync(path.resolve(__dirname, '../../README.md'), 'utf8');
  return /needs glibc (\d+(?:\.\d+)+) or later/.exec(readme)?.[1] ?? null;
}

module.exports = { exportedSymbols, dynamicSection, sectionNames, glibcFloor, readmeGlibcFloor };

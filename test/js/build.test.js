'use strict';

// The binary the loader picks: the build from source in the work tree, or,
// with PREBUILDS_ONLY=1 (as .ci/run runs these tests under every supported
// Node.js), the prebuilt binary that `npm pack` ships.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const { locate } = require('../../lib/binary.js');
const { exportedSymbols, dynamicSection, glibcFloor, readmeGlibcFloor } = require('./elf.js');

const ADDON = locate();

test('the shared object exports only the module entry', (t) => {
  const names = exportedSymbols(ADDON);
  if (names === null) return t.skip('nm is not installed');
  assert.deepEqual(names, ['napi_register_module_v1']);
});

test('the shared object is never unloaded and binds every symbol at load', (t) => {
  const dynamic = dynamicSection(ADDON);
  if (dynamic === null) return t.skip('readelf is not installed');
  assert.match(dynamic.flags1, /\bNOW\b/);
  assert.match(dynamic.flags1, /\bNODELETE\b/);
});

// The README's figure is the prebuilt binary's; a build from source needs
// the glibc of the machine that built it.
test('the oldest glibc the README names is the one the prebuilt binary\'s symbol versions need', (t) => {
  if (!ADDON.includes(`${path.sep}prebuilds${path.sep}`)) return t.skip(`${ADDON} is a build from source`);
  const floor = glibcFloor(ADDON);
  if (floor === null) return t.skip('readelf is not installed');
  assert.equal(floor, readmeGlibcFloor(), `${ADDON} needs glibc ${floor}`);
});

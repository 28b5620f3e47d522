'use strict';

// The binaries of every native module: the one the loader picks (the build
// from source in the work tree, or, with PREBUILDS_ONLY=1 as .ci/run runs
// these tests under every supported Node.js, the prebuilt binary that
// `npm pack` ships), and every prebuilt binary the work tree holds after a
// `npm pack`.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const { ROOT, NATIVE_MODULES, locate } = require('../../lib/loader/binary.js');
const { PREBUILT_TARGETS } = require('../../lib/loader/modules.js');
const { exportedSymbols, dynamicSection, GLIBC_FLOOR, readmeGlibcFloor, prebuiltFaults } = require('./elf.js');

const PICKED = NATIVE_MODULES.map(({ name }) => locate(name));
const PREBUILT = PREBUILT_TARGETS.flatMap((target) =>
  NATIVE_MODULES.map(({ name }) => ({ target, file: path.join(ROOT, 'prebuilds', target.dir, `${name}.${target.tags}.node`) })),
).filter(({ file }) => fs.existsSync(file));

test('each module the loader picks exports only its entry, is never unloaded and binds every symbol at load', (t) => {
  for (const file of PICKED) {
    const names = exportedSymbols(file);
    if (names === null) return t.skip('binutils are not installed');
    assert.deepEqual(names, ['napi_register_module_v1'], file);
    const { flags1 } = dynamicSection(file);
    assert.match(flags1, /\bNOW\b/, file);
    assert.match(flags1, /\bNODELETE\b/, file);
  }
});

test(`every prebuilt binary is stripped, fits its folder's processor and needs glibc ${GLIBC_FLOOR} at most, as the README says`, (t) => {
  assert.equal(readmeGlibcFloor(), GLIBC_FLOOR);
  if (PREBUILT.length === 0) return t.skip('no prebuilt binary in prebuilds/ (`npm pack` makes them)');
  for (const { target, file } of PREBUILT) {
    const faults = prebuiltFaults(file, target);
    if (faults === null) return t.skip('binutils are not installed');
    assert.deepEqual(faults, [], file);
  }
});

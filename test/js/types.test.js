'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const { USAGE, MISUSE, compile, announced } = require('../types/check.js');
const { unlessEmulated } = require('./helpers.js');

const NATIVE_COMPILER = unlessEmulated('the TypeScript compiler is installed for the processor of the kernel only');

const ROOT = path.resolve(__dirname, '../..');

test('a program using every export and property compiles under --strict', NATIVE_COMPILER, () => {
  const result = compile([USAGE], ROOT);
  assert.equal(result.status, 0, result.output);
});

test('reading an optional property as always present fails to compile, at each marked line only', NATIVE_COMPILER, () => {
  const expected = announced(MISUSE);
  assert.ok(expected.length > 0);
  const result = compile([MISUSE], ROOT);
  assert.notEqual(result.status, 0);
  assert.deepEqual(result.errors.get('misuse.mts'), expected, result.output);
});

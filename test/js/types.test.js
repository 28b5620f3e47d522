'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const fs = require('node:fs');

const { USAGE, MISUSE, API_EXAMPLES, apiExample, compile, announced } = require('../types/check.js');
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

test("docs/API.md's counters examples compile under --strict as a reader copies them", NATIVE_COMPILER, () => {
  for (const [first, file] of API_EXAMPLES) {
    const example = apiExample(first);
    assert.ok(example, `docs/API.md has an example beginning ${first}`);
    // The file holds the example's lines, in order, between its own.
    const lines = fs.readFileSync(file, 'utf8').split('\n');
    let at = 0;
    for (const line of example) {
      at = lines.indexOf(line, at);
      assert.notEqual(at, -1, `${path.basename(file)} lacks the example's line ${line}`);
    }
  }
  const result = compile(API_EXAMPLES.map(([, file]) => file), ROOT);
  assert.equal(result.status, 0, result.output);
});

'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const { getMemoryInfo } = require('../../index.js');
const { readMeminfo, singlePercent } = require('./helpers.js');

const MEMORY_KEYS = ['total', 'usage', 'used', 'free'];
const SWAP_KEYS = ['swapTotal', 'swapUsed', 'swapFree', 'swapUsage'];

test('memory figures match /proc/meminfo', () => {
  const kib = readMeminfo();
  const m = getMemoryInfo();
  assert.equal(m.total, Math.floor(kib.get('MemTotal') / 1024));
  // Available memory moves between the two reads; a few MiB of slack.
  const used = Math.floor((kib.get('MemTotal') - kib.get('MemAvailable')) / 1024);
  assert.ok(Math.abs(m.used - used) <= 64, `used ${m.used} vs ${used}`);
  assert.equal(m.free, m.total - m.used);
  assert.equal(m.usage, singlePercent(m.used, m.total));
  assert.ok(m.usage >= 0 && m.usage <= 100);
});

test('properties come in their fixed order; swap exactly when there is swap space', () => {
  const kib = readMeminfo();
  const m = getMemoryInfo();
  if (kib.get('SwapTotal') >= 1024) {
    assert.deepEqual(Object.keys(m), [...MEMORY_KEYS, ...SWAP_KEYS]);
    assert.equal(m.swapTotal, Math.floor(kib.get('SwapTotal') / 1024));
    assert.equal(m.swapFree, m.swapTotal - m.swapUsed);
    assert.equal(m.swapUsage, singlePercent(m.swapUsed, m.swapTotal));
  } else {
    assert.deepEqual(Object.keys(m), MEMORY_KEYS);
    for (const key of SWAP_KEYS) assert.equal(key in m, false, key);
  }
});

test('every figure is an integer number of MiB, every call a new object', () => {
  const a = getMemoryInfo();
  const b = getMemoryInfo('ignored', 42);
  assert.notEqual(a, b);
  for (const key of ['total', 'used', 'free']) {
    assert.ok(Number.isInteger(a[key]) && a[key] >= 0, key);
  }
  assert.equal(b.total, a.total);
});

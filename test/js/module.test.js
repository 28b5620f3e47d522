'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Worker } = require('node:worker_threads');

const addon = require('../../index.js');

const EXPORTS = [
  'getCpuInfo',
  'getGpuInfo',
  'getHostInfo',
  'getDiskInfo',
  'getMemoryInfo',
  'getNetworkInfo',
  'getProcessInfo',
  'getCurrentNetwork',
  'getCurrentProcessInfo',
];

test('the module exports its functions in registry order, each named after its key', () => {
  assert.deepEqual(Object.keys(addon), EXPORTS);
  for (const key of EXPORTS) {
    assert.equal(typeof addon[key], 'function');
    assert.equal(addon[key].name, key);
  }
});

test('import gives the object require gives: one add-on behind both', async () => {
  const esm = await import('system_info_node');
  assert.equal(esm.default, require('system_info_node'));
  assert.equal(esm.default, addon);
  assert.deepEqual(Object.keys(esm).filter((key) => key !== 'default').sort(), [...EXPORTS].sort());
  for (const key of EXPORTS) assert.equal(esm[key], addon[key], key);
  const loaded = process.report.getReport().sharedObjects.filter((file) => /system_info_node[^/]*\.node$/.test(file));
  assert.equal(loaded.length, 1, loaded.join('\n'));
});

function inWorker(source) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(source, { eval: true, workerData: path.resolve(__dirname, '../../index.js') });
    worker.once('message', resolve);
    worker.once('error', reject);
    worker.once('exit', (code) => code !== 0 && reject(new Error(`worker exited with ${code}`)));
  });
}

const WORKER_SOURCE = `
  const { parentPort, workerData } = require('node:worker_threads');
  const addon = require(workerData);
  const names = Object.keys(addon);
  const results = names.filter((n) => n === 'getMemoryInfo').map((n) => addon[n]());
  parentPort.postMessage({ names, fnNames: names.map((n) => addon[n].name), results });
`;

test('a worker thread gets its own working functions', async () => {
  const reply = await inWorker(WORKER_SOURCE);
  assert.deepEqual(reply.names, EXPORTS);
  assert.deepEqual(reply.fnNames, EXPORTS);
  assert.equal(reply.results[0].total, addon.getMemoryInfo().total);
});

test('several workers loading the module at once all register every export', async () => {
  const replies = await Promise.all(Array.from({ length: 8 }, () => inWorker(WORKER_SOURCE)));
  for (const reply of replies) {
    assert.deepEqual(reply.names, EXPORTS);
    assert.ok(reply.results[0].total > 0);
  }
});

test('functions made for a worker are not the main thread functions', async () => {
  // Loading in a worker must not replace or disturb the main thread's set.
  const before = addon.getMemoryInfo;
  await inWorker(WORKER_SOURCE);
  assert.equal(addon.getMemoryInfo, before);
  assert.ok(addon.getMemoryInfo().total > 0);
});

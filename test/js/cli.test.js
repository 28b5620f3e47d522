'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const CLI = path.resolve(__dirname, '../../bin/system-info.js');

function run(...args) {
  return spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8' });
}

test('--json prints the chosen facets as records', () => {
  const out = run('--json', 'memory', 'host');
  assert.equal(out.status, 0, out.stderr);
  const report = JSON.parse(out.stdout);
  assert.deepEqual(Object.keys(report), ['host', 'memory']);
  assert.ok(report.memory.total > 0);
  assert.equal(report.host.osType, 'linux');
});

test('the readable report names every facet by default', () => {
  const out = run();
  assert.equal(out.status, 0, out.stderr);
  for (const facet of ['cpu', 'host', 'memory', 'network', 'current-network']) assert.match(out.stdout, new RegExp(`^${facet}$`, 'm'));
});

test('an unknown facet or flag is refused with the usage', () => {
  for (const arg of ['disks', '--yaml']) {
    const out = run(arg);
    assert.equal(out.status, 2);
    assert.match(out.stderr, /usage: system-info/);
  }
});

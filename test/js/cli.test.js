'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { nvmlInstalled } = require('./helpers.js');

const CLI = path.resolve(__dirname, '../../bin/system-info.js');

function run(...args) {
  return spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8' });
}

function runWith(env, ...args) {
  return spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8', env: { ...process.env, ...env } });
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
  for (const facet of ['cpu', 'gpu', 'host', 'disk', 'memory', 'network', 'current-network', 'process']) assert.match(out.stdout, new RegExp(`^${facet}$`, 'm'));
});

test('the gpu facet: the listed adapter, or "none found" without one', (t) => {
  if (nvmlInstalled()) return t.skip('NVML is installed here, and answers first');
  const fakeLspci = path.resolve(__dirname, '../support/fake-lspci');
  const listed = runWith(
    { PATH: `${fakeLspci}:${process.env.PATH}`, FAKE_LSPCI_OUTPUT: '00:02.0 VGA compatible controller: Example\n\tMemory: 256M\n' },
    'gpu',
  );
  assert.equal(listed.status, 0, listed.stderr);
  assert.equal(listed.stdout, 'gpu\n  model     Example\n  memory    256 (as the PCI listing gives it)\n');

  // No lspci on PATH: no adapter.
  const none = runWith({ PATH: '/nonexistent-directory' }, 'gpu', 'memory');
  assert.equal(none.status, 0, none.stderr);
  assert.match(none.stdout, /^gpu\n {2}none found\n\nmemory\n/);
  const json = runWith({ PATH: '/nonexistent-directory' }, '--json', 'gpu');
  assert.deepEqual(JSON.parse(json.stdout), { gpu: null });
});

test('process takes a pid, or reports the report itself', () => {
  const asked = JSON.parse(run('--json', 'process', String(process.pid)).stdout).process;
  assert.equal(asked.pid, process.pid);
  assert.ok(asked.subList.length > 0, 'the threads of this process');
  const own = run('--json', 'process');
  assert.equal(own.status, 0, own.stderr);
  // The report runs in a Node.js like this one, whose main thread names the
  // process ("node", or "MainThread" from Node.js 24 on).
  assert.equal(JSON.parse(own.stdout).process.name, fs.readFileSync('/proc/self/comm', 'utf8').trim());
  const none = run('process', '999999999');
  assert.match(none.stdout, /^ {2}999999999 +Unknown +- +0 s +0\.0 MiB$/m);
});

test('an unknown facet or flag is refused with the usage', () => {
  for (const args of [['disks'], ['--yaml'], ['process', '1', '2'], ['memory', '1']]) {
    const out = run(...args);
    assert.equal(out.status, 2);
    assert.match(out.stderr, /usage: system-info/);
  }
});

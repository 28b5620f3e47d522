'use strict';

// Scrapes through the promise form leave the event loop free, and start no
// process (nor thread) once the reader is warm.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const SCRIPT = path.join(__dirname, 'scrape-load.js');
const isRoot = process.getuid?.() === 0;

function run(wrapper) {
  const argv = [...wrapper, process.execPath, SCRIPT, '1000'];
  const child = spawnSync(argv[0], argv.slice(1), { encoding: 'utf8', timeout: 120_000 });
  assert.equal(child.status, 0, child.stderr);
  return JSON.parse(child.stdout);
}

test('a 10 ms timer keeps firing during 1,000 scrapes of metrics()', (t) => {
  const { promised, sync } = run([]);
  t.diagnostic(`promise form: ${promised.fired} firings in ${promised.elapsedMs} ms, worst ${promised.worstLateMs} ms late`);
  t.diagnostic(`synchronous: ${sync.fired} firings in ${sync.elapsedMs} ms`);
  // A blocked loop fires the timer not at all during the run; a free one
  // about once per 10 ms. A quarter of that shows the loop was not blocked.
  assert.ok(promised.fired >= promised.elapsedMs / 10 / 4, JSON.stringify(promised));
  assert.equal(sync.fired, 0, 'the same scrapes done synchronously hold the timer back');
});

test('no scrape starts a process or a thread', { skip: !isRoot && 'needs root for a PID namespace' }, (t) => {
  const { before, after } = run(['unshare', '--pid', '--fork', '--mount-proc']);
  t.diagnostic(`last PID of the namespace: ${before} before, ${after} after 1,000 scrapes`);
  assert.ok(before > 1, `the namespace's last PID is readable (${before})`);
  assert.equal(after, before);
});

'use strict';

// How the counters' cost grows with the host: readCounters() of every
// default group against its C reference, called in turn, first as the
// machine is, then with 100 more interfaces (50 veth pairs) and then with 200
// more mounts (tmpfs). Run as root in a private network and mount namespace
// (the interfaces and mounts vanish with it), which this file makes for
// itself by running again under unshare(1); skipped, saying so, otherwise.
// Target: each figure's growth per interface or mount no steeper than the
// reference's own.

const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const INTERFACES = 100;
const MOUNTS = 200;
const CALLS = 200;

if (process.argv[2] !== 'inside') {
  if (process.getuid?.() !== 0) {
    console.log('growth   skipped: adding interfaces and mounts needs root');
    process.exit(0);
  }
  const r = spawnSync('unshare', ['--net', '--mount', '--propagation', 'private', process.execPath, '--expose-gc', __filename, 'inside'], { stdio: 'inherit' });
  if (r.error) console.log(`growth   skipped: unshare: ${r.error.message}`);
  process.exit(r.status ?? 0);
}

const { readCounters } = require('../lib/counters/index.js');
const reference = require('../build/dev/bench/reference.node');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};

// Microseconds per call of each, the calls alternating between them.
function timeInTurn(fns) {
  const times = fns.map(() => []);
  for (let i = 0; i < CALLS; i++) {
    fns.forEach((fn, k) => {
      const t = process.hrtime.bigint();
      fn();
      times[k].push(Number(process.hrtime.bigint() - t) / 1e3);
    });
  }
  return times.map(median);
}

const ours = () => readCounters();
const measure = () => {
  timeInTurn([ours, reference.counters]);
  return timeInTurn([ours, reference.counters]);
};

const base = measure();
const ip = (...args) => execFileSync('ip', args, { stdio: 'ignore' });
ip('link', 'set', 'lo', 'up');
// veth pairs, which every kernel with network namespaces has (the dummy
// driver is a module a host may lack).
for (let i = 0; i < INTERFACES; i += 2) {
  ip('link', 'add', `bench${i}`, 'type', 'veth', 'peer', 'name', `bench${i + 1}`);
  ip('link', 'set', `bench${i}`, 'up');
  ip('link', 'set', `bench${i + 1}`, 'up');
}
const withInterfaces = measure();
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'counters-growth-'));
for (let i = 0; i < MOUNTS; i++) {
  fs.mkdirSync(path.join(dir, String(i)));
  execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=1m', `bench${i}`, path.join(dir, String(i))]);
}
const withMounts = measure();

const us = (x) => `${x.toFixed(1)} µs`;
const row = (what, n, before, after) => {
  const o = (after[0] - before[0]) / n;
  const c = (after[1] - before[1]) / n;
  console.log(`growth   ${n} more ${what}: readCounters ${us(before[0])} -> ${us(after[0])} (+${us(o)} each), C reference ${us(before[1])} -> ${us(after[1])} (+${us(c)} each): ${(o / c).toFixed(3)}x the reference's growth (target <= 1x)`);
};
row('interfaces', INTERFACES, base, withInterfaces);
row('mounts', MOUNTS, withInterfaces, withMounts);

#!/usr/bin/env node
'use strict';

// Measures every export against its C reference (the bare reads the export
// needs, reference_addon.c) and Node's built-in peer where there is one, in
// one run and one process. Rounds alternate between them so that a noisy
// neighbour hurts all alike; figures are per call, from batches of calls.
// Usage: node --expose-gc bench/run.js [export ...]

const fs = require('node:fs');
const os = require('node:os');

const addon = require('../index.js');
const reference = require('../build/dev/bench/reference.node');

// One row per export: how many batches per round, of how many calls.
// `sleeps` marks an export whose wall time is mostly its sampling sleep:
// its work is then compared as processor time of the calling thread.
const BENCHES = [
  {
    name: 'getCpuInfo',
    call: () => addon.getCpuInfo(),
    reference: reference.cpu,
    sleeps: true,
    batches: 6,
    batch: 1,
    resident: [10, 60],
  },
  {
    name: 'getHostInfo',
    call: () => addon.getHostInfo(),
    reference: reference.host,
    peer: {
      name: 'os.hostname() + os.machine() + os.uptime()',
      call: () => [os.hostname(), os.machine(), os.uptime()],
    },
    batches: 1000,
    batch: 10,
    resident: [1000, 100_000],
  },
  {
    name: 'getMemoryInfo',
    call: () => addon.getMemoryInfo(),
    reference: reference.memory,
    peer: { name: 'os.totalmem() + os.freemem()', call: () => os.totalmem() + os.freemem() },
    batches: 2000,
    batch: 10,
    resident: [1000, 100_000],
  },
];

const ROUNDS = 5;

function stats(perCall) {
  const sorted = [...perCall].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], p95: sorted[Math.floor(sorted.length * 0.95)] };
}

function medianOf(values) {
  return [...values].sort((a, b) => a - b)[values.length >> 1];
}

function combine(rounds) {
  return { median: medianOf(rounds.map((r) => r.median)), p95: medianOf(rounds.map((r) => r.p95)) };
}

// Nanoseconds this thread has run: the first figure of its schedstat. Only
// the calling thread counts, since Node's other threads wake during a sleep.
function threadTime() {
  return Number(fs.readFileSync('/proc/thread-self/schedstat', 'utf8').split(' ')[0]);
}

// Wall time per call, from batches, after a tenth of the batches as warm-up.
function timeBatches(fn, batches, batch) {
  for (let i = 0; i < ((batches / 10) | 0) * batch + batch; i++) fn();
  const perCall = new Array(batches);
  for (let b = 0; b < batches; b++) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < batch; i++) fn();
    perCall[b] = Number(process.hrtime.bigint() - start) / batch;
  }
  return stats(perCall);
}

// Wall time and thread processor time, call by call.
function timeCalls(fn, calls) {
  const wall = [];
  const work = [];
  for (let i = 0; i < calls; i++) {
    const cpu = threadTime();
    const start = process.hrtime.bigint();
    fn();
    wall.push(Number(process.hrtime.bigint() - start));
    work.push(threadTime() - cpu);
  }
  return { wall: stats(wall), work: stats(work) };
}

function gc() {
  if (global.gc) {
    global.gc();
    global.gc();
  }
}

const us = (ns) => (ns / 1000).toFixed(2).padStart(10);
const mib = (bytes) => (bytes / 2 ** 20).toFixed(1);

function line(label, s, base) {
  const ratio = base ? `   ratio ${(base.median / s.median).toFixed(3)}` : '';
  console.log(`  ${label.padEnd(44)} median ${us(s.median)}  p95 ${us(s.p95)}${ratio}`);
}

function resident(bench) {
  const [first, last] = bench.resident;
  const start = process.memoryUsage.rss();
  for (let i = 0; i < first; i++) bench.call();
  gc();
  const afterFirst = process.memoryUsage.rss();
  for (let i = first; i < last; i++) bench.call();
  gc();
  const afterLast = process.memoryUsage.rss();
  console.log(
    `  resident: start ${mib(start)} MiB, after ${first.toLocaleString('en')} calls ${mib(afterFirst)} MiB, ` +
      `after ${last.toLocaleString('en')} ${mib(afterLast)} MiB, growth ${((afterLast - afterFirst) / 1024).toFixed(0)} KiB`,
  );
}

function runSleeper(bench) {
  const wall = [];
  const work = [];
  const ref = [];
  for (let r = 0; r < ROUNDS; r++) {
    ref.push(timeCalls(bench.reference, bench.batches).work);
    const m = timeCalls(bench.call, bench.batches);
    wall.push(m.wall);
    work.push(m.work);
  }
  const a = combine(work);
  console.log(`\n${bench.name}  (per call, µs; ${ROUNDS} rounds of ${bench.batches} calls)`);
  line('wall time', combine(wall));
  line('work (processor time of the calling thread)', a);
  line('C reference, work', combine(ref), a);
}

function runFast(bench) {
  const js = [];
  const ref = [];
  const peer = [];
  for (let r = 0; r < ROUNDS; r++) {
    ref.push(timeBatches(bench.reference, bench.batches, bench.batch));
    js.push(timeBatches(bench.call, bench.batches, bench.batch));
    if (bench.peer) peer.push(timeBatches(bench.peer.call, bench.batches, bench.batch));
  }
  const a = combine(js);
  console.log(
    `\n${bench.name}  (per call, µs; ${ROUNDS} rounds of ${bench.batches} batches of ${bench.batch} calls)`,
  );
  line('add-on', a);
  line('C reference', combine(ref), a);
  if (bench.peer) line(bench.peer.name, combine(peer), a);
}

const { execFileSync } = require('node:child_process');
const path = require('node:path');

const wanted = process.argv.slice(2);
if (!global.gc) console.log('(run with --expose-gc for steadier resident figures)');
console.log('ratio = add-on median / other median');
for (const bench of BENCHES) {
  if (wanted.length > 0 && !wanted.includes(bench.name)) continue;
  if (bench.sleeps) runSleeper(bench);
  else runFast(bench);
  resident(bench);
}

// The reader's own figure: files read through one directory handle against
// files opened by path, as the process scans do.
if (wanted.length === 0 || wanted.includes('reader')) {
  process.stdout.write(execFileSync(path.join(__dirname, '../build/dev/bench/read_handles'), { encoding: 'utf8' }));
}

// The package as users install it, only when named (it packs the tarball and
// installs it several times): bench/package.js.
if (wanted.includes('package')) require('./package.js');

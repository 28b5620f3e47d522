#!/usr/bin/env node
'use strict';

// Measures every export against its C reference (the bare reads the export
// needs) and Node's built-in peer where there is one, in one run. Rounds
// alternate between them so that a noisy neighbour hurts all alike; the
// figures are per call, from batches of calls, as the references time
// themselves. Usage: node --expose-gc bench/run.js [export ...]

const path = require('node:path');
const os = require('node:os');
const { execFileSync } = require('node:child_process');

const addon = require('../index.js');

const REFERENCES = path.resolve(__dirname, '../build/dev/bench');

// One row per export: how many batches per round, of how many calls.
const BENCHES = [
  {
    name: 'getMemoryInfo',
    call: () => addon.getMemoryInfo(),
    reference: 'ref_memory',
    peer: { name: 'os.totalmem() + os.freemem()', call: () => os.totalmem() + os.freemem() },
    batches: 2000,
    batch: 10,
  },
];

const ROUNDS = 5;

function stats(perCall) {
  const sorted = [...perCall].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], p95: sorted[Math.floor(sorted.length * 0.95)] };
}

function timeJs(fn, batches, batch) {
  for (let i = 0; i < batch * 10; i++) fn();
  const perCall = new Array(batches);
  for (let b = 0; b < batches; b++) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < batch; i++) fn();
    perCall[b] = Number(process.hrtime.bigint() - start) / batch;
  }
  return stats(perCall);
}

function timeReference(name, batches, batch) {
  const out = execFileSync(path.join(REFERENCES, name), [String(batches), String(batch)], {
    encoding: 'utf8',
  });
  return JSON.parse(out);
}

function medianOf(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

function combine(rounds) {
  return { median: medianOf(rounds.map((r) => r.median)), p95: medianOf(rounds.map((r) => r.p95)) };
}

function gc() {
  if (global.gc) {
    global.gc();
    global.gc();
  }
}

function residentAfter(fn, calls) {
  for (let i = 0; i < calls; i++) fn();
  gc();
  return process.memoryUsage.rss();
}

const us = (ns) => (ns / 1000).toFixed(2).padStart(9);

function run(bench) {
  const js = [];
  const ref = [];
  const peer = [];
  for (let r = 0; r < ROUNDS; r++) {
    ref.push(timeReference(bench.reference, bench.batches, bench.batch));
    js.push(timeJs(bench.call, bench.batches, bench.batch));
    if (bench.peer) peer.push(timeJs(bench.peer.call, bench.batches, bench.batch));
  }
  const a = combine(js);
  const c = combine(ref);
  console.log(`\n${bench.name}  (median and p95 per call, µs; ${ROUNDS} rounds of ${bench.batches} × ${bench.batch} calls)`);
  console.log(`  add-on        median ${us(a.median)}  p95 ${us(a.p95)}`);
  console.log(`  C reference   median ${us(c.median)}  p95 ${us(c.p95)}   ratio ${(a.median / c.median).toFixed(3)}`);
  if (bench.peer) {
    const p = combine(peer);
    console.log(`  ${bench.peer.name}  median ${us(p.median)}  p95 ${us(p.p95)}   ratio ${(a.median / p.median).toFixed(3)}`);
  }
  const start = process.memoryUsage.rss();
  const after1k = residentAfter(bench.call, 1000);
  const after100k = residentAfter(bench.call, 99_000);
  console.log(
    `  resident      start ${(start / 2 ** 20).toFixed(1)} MiB, after 1,000 calls ${(after1k / 2 ** 20).toFixed(1)} MiB, ` +
      `after 100,000 ${(after100k / 2 ** 20).toFixed(1)} MiB, growth ${((after100k - after1k) / 1024).toFixed(0)} KiB`,
  );
}

const wanted = process.argv.slice(2);
if (!global.gc) console.log('(run with --expose-gc for steadier resident figures)');
for (const bench of BENCHES) {
  if (wanted.length === 0 || wanted.includes(bench.name)) run(bench);
}

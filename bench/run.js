#!/usr/bin/env node
'use strict';

// Measures every export against its C reference (the bare reads the export
// needs, reference_addon.c) and Node's built-in peer where there is one, in
// one run and one process. Rounds alternate between them so that a noisy
// neighbour hurts all alike; figures are per call, from batches of calls.
// Usage: node --expose-gc bench/run.js [export ...]

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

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
    name: 'getDiskInfo',
    call: () => addon.getDiskInfo(),
    reference: reference.disk,
    // What summing every thread's counters beside its process's would cost.
    peer: { name: 'C reference that reads the threads\' io too', call: reference.disk_threads },
    batches: 200,
    batch: 5,
    resident: [1000, 11_000],
    growth: true,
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
  {
    name: 'getProcessInfo',
    call: () => addon.getProcessInfo(1),
    reference: reference.process_tree,
    batches: 200,
    batch: 5,
    resident: [1000, 11_000],
    growth: true,
  },
  {
    name: 'getCurrentProcessInfo',
    call: () => addon.getCurrentProcessInfo(),
    reference: reference.current_process,
    batches: 200,
    batch: 5,
    resident: [1000, 11_000],
    growth: true,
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

// The processes /proc lists now.
function processCount() {
  return fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name)).length;
}

// Starts `count` sleeping processes outside this process's tree (their
// shell is orphaned, so they are nobody's child here) and returns their
// pids once all are running.
function startSleepers(count) {
  const pidFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'bench-')), 'pids');
  spawnSync('sh', [
    '-c',
    `(for i in $(seq ${count}); do sleep 600 & echo $! >> '${pidFile}'; done; wait) </dev/null >/dev/null 2>&1 &`,
  ]);
  for (;;) {
    const pids = fs.existsSync(pidFile) ? fs.readFileSync(pidFile, 'utf8').split('\n').filter(Boolean) : [];
    if (pids.length === count) {
      fs.rmSync(path.dirname(pidFile), { recursive: true });
      return pids.map(Number);
    }
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 20);
  }
}

function stopSleepers(pids) {
  for (const pid of pids.splice(0)) {
    try {
      process.kill(pid);
    } catch {
      // already gone
    }
  }
}

const sleepers = [];
process.on('exit', () => stopSleepers(sleepers));

// Median wall times of `fns`, called in turn `calls` times, so that a
// change in the machine's load between them weighs on all alike.
function timeInTurn(fns, calls) {
  const times = fns.map(() => []);
  for (let i = 0; i < calls; i++) {
    fns.forEach((fn, k) => {
      const start = process.hrtime.bigint();
      fn();
      times[k].push(Number(process.hrtime.bigint() - start));
    });
  }
  return times.map((t) => stats(t).median);
}

// Cost per listed process without and with 1,000 more sleeping processes,
// of the add-on and of its C reference, called in turn: a cost that grows
// linearly with the table keeps the ratio near 1. The add-on's ratio over
// the reference's takes out what the machine itself did meanwhile.
function growth(bench) {
  const calls = bench.batches * bench.batch;
  const perProcess = () => {
    const processes = processCount();
    return { processes, costs: timeInTurn([bench.call, bench.reference], calls).map((t) => t / processes) };
  };
  timeInTurn([bench.call, bench.reference], calls / 10);
  const before = perProcess();
  sleepers.push(...startSleepers(1000));
  const after = perProcess();
  stopSleepers(sleepers);
  const ratios = [0, 1].map((i) => after.costs[i] / before.costs[i]);
  ['add-on', 'C reference'].forEach((label, i) => {
    console.log(
      `  growth, ${label.padEnd(11)}: ${(before.costs[i] / 1000).toFixed(3)} µs per process of ${before.processes}, ` +
        `${(after.costs[i] / 1000).toFixed(3)} µs of ${after.processes}, ratio ${ratios[i].toFixed(3)}`,
    );
  });
  console.log(`  growth of the add-on over the reference's: ${(ratios[0] / ratios[1]).toFixed(3)}`);
}

const wanted = process.argv.slice(2);
if (!global.gc) console.log('(run with --expose-gc for steadier resident figures)');
console.log('ratio = add-on median / other median');
for (const bench of BENCHES) {
  if (wanted.length > 0 && !wanted.includes(bench.name)) continue;
  if (bench.sleeps) runSleeper(bench);
  else runFast(bench);
  resident(bench);
  if (bench.growth) growth(bench);
}

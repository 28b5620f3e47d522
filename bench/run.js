#!/usr/bin/env node
'use strict';

// Measures every export against its C reference (the bare reads the export
// needs, reference_addon.c) and Node's built-in peer where there is one, in
// one run and one process. Rounds alternate between them so that a noisy
// neighbour hurts all alike; figures are per call, from batches of calls.
// Usage: node --expose-gc bench/run.js [export ...]; `growth` (or no name)
// also runs bench/growth.js, the counters' cost with 100 more interfaces and
// 200 more mounts, and `exporters` (or no name) bench/exporters.js, the
// Prometheus and OpenTelemetry rows.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');

const addon = require('../index.js');
const { readCounters } = require('../lib/counters/index.js');
const reference = require('../build/dev/bench/reference.node');

// A directory without lspci, the test stand-ins, and a listing like a
// virtual machine's for the fake lspci to print.
const NO_PROGRAMS = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-path-'));
const FAKE_LSPCI = path.resolve(__dirname, '../test/support/fake-lspci');
const FAKE_NVML = path.resolve(__dirname, '../build/dev/fake-nvml');
const LISTING =
  '00:00.0 Host bridge: Intel Corporation 440FX - 82441FX PMC [Natoma] (rev 02)\n\tFlags: fast devsel\n\n' +
  '00:02.0 VGA compatible controller: Device 1234:1111 (rev 02) (prog-if 00 [VGA controller])\n' +
  '\tSubsystem: Red Hat, Inc. Device 1100\n\tFlags: fast devsel\n' +
  '\tMemory at fd000000 (32-bit, prefetchable) [size=16M]\n\tKernel driver in use: bochs-drm\n';

// Both network exports do the same two readings, 100 ms apart.
function networkRow() {
  return {
    reference: reference.network,
    // The add-on enumerates the addresses once per reading, not twice.
    leanReference: { name: 'one enumeration', call: reference.network_one_enumeration },
    sleeps: true,
    batches: 20,
    batch: 1,
    resident: [10, 1000],
  };
}

// One row per export (or per path of one, named by `variant`): how many
// batches per round, of how many calls. `sleeps` marks an export whose wall
// time is mostly spent waiting (a sampling sleep, a child process): its
// work is then compared as processor time of the calling thread. `env` is
// set around the row; `startEnv` is needed from the start of the process
// (the dynamic loader reads it then), so the row runs in a Node.js of its own.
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
    name: 'getGpuInfo',
    variant: 'no NVML, no lspci on PATH',
    call: () => addon.getGpuInfo(),
    reference: reference.gpu,
    env: { PATH: NO_PROGRAMS },
    batches: 500,
    batch: 10,
    resident: [1000, 10_000],
  },
  {
    name: 'getGpuInfo',
    variant: 'fake lspci',
    call: () => addon.getGpuInfo(),
    reference: reference.gpu,
    env: { PATH: `${FAKE_LSPCI}:${process.env.PATH}`, FAKE_LSPCI_OUTPUT: LISTING },
    sleeps: true,
    batches: 200,
    batch: 1,
    resident: [1000, 10_000],
  },
  {
    name: 'getGpuInfo',
    variant: 'fake NVML',
    call: () => addon.getGpuInfo(),
    reference: reference.gpu,
    startEnv: { LD_LIBRARY_PATH: FAKE_NVML },
    batches: 1000,
    batch: 10,
    resident: [1000, 10_000],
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
  { name: 'getNetworkInfo', call: () => addon.getNetworkInfo(), ...networkRow() },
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
  { name: 'getCurrentNetwork', call: () => addon.getCurrentNetwork(), ...networkRow() },
  {
    name: 'readCounters',
    // The add-on reads the control group, the storage and the network on
    // reader threads meanwhile; the C reference reads all in turn.
    variant: 'every default group, gathered concurrently; the C reference in turn',
    call: () => readCounters(),
    reference: reference.counters,
    batches: 200,
    batch: 5,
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

function openDescriptors() {
  return fs.readdirSync('/proc/self/fd').length;
}

// Processes whose parent is this one, running or unreaped.
function children() {
  let count = 0;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === process.pid) count++;
    } catch {
      // gone meanwhile
    }
  }
  return count;
}

function resident(bench) {
  const [first, last] = bench.resident;
  const descriptors = openDescriptors();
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
  console.log(
    `  left behind after ${last.toLocaleString('en')} calls: ${openDescriptors() - descriptors} descriptors, ${children()} child processes`,
  );
}

function runSleeper(bench) {
  const wall = [];
  const work = [];
  const ref = [];
  const lean = [];
  for (let r = 0; r < ROUNDS; r++) {
    ref.push(timeCalls(bench.reference, bench.batches).work);
    if (bench.leanReference) lean.push(timeCalls(bench.leanReference.call, bench.batches).work);
    const m = timeCalls(bench.call, bench.batches);
    wall.push(m.wall);
    work.push(m.work);
  }
  const a = combine(work);
  console.log(`\n${title(bench)}  (per call, µs; ${ROUNDS} rounds of ${bench.batches} calls)`);
  line('wall time', combine(wall));
  line('work (processor time of the calling thread)', a);
  line('C reference, work', combine(ref), a);
  if (bench.leanReference) line(`C reference, ${bench.leanReference.name}, work`, combine(lean), a);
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
    `\n${title(bench)}  (per call, µs; ${ROUNDS} rounds of ${bench.batches} batches of ${bench.batch} calls)`,
  );
  line('add-on', a);
  line('C reference', combine(ref), a);
  if (bench.peer) line(bench.peer.name, combine(peer), a);
}

function title(bench) {
  return bench.variant ? `${bench.name}, ${bench.variant}` : bench.name;
}

// Sets `env` for the length of `fn`, then puts the environment back.
function withEnv(env, fn) {
  const saved = { ...process.env };
  Object.assign(process.env, env);
  try {
    fn();
  } finally {
    for (const key of Object.keys(env)) if (!(key in saved)) delete process.env[key];
    Object.assign(process.env, saved);
  }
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


function run(bench) {
  withEnv(bench.env ?? {}, () => {
    if (bench.sleeps) runSleeper(bench);
    else runFast(bench);
    resident(bench);
    if (bench.growth) growth(bench);
  });
}

const only = process.env.BENCH_ONLY_ROW;
const wanted = process.argv.slice(2);
if (only !== undefined) {
  run(BENCHES.find((bench) => title(bench) === only));
} else {
  if (!global.gc) console.log('(run with --expose-gc for steadier resident figures)');
  console.log('ratio = add-on median / other median');
  for (const bench of BENCHES) {
    if (wanted.length > 0 && !wanted.includes(bench.name)) continue;
    if (bench.startEnv) {
      spawnSync(process.execPath, [...process.execArgv, __filename], {
        env: { ...process.env, ...bench.startEnv, BENCH_ONLY_ROW: title(bench) },
        stdio: 'inherit',
      });
    } else {
      run(bench);
    }
  }
}
fs.rmdirSync(NO_PROGRAMS);

// The counters' reads alone, natively: gathered in turn (as the C reference
// reads) against on the reader threads (as readCounters() does).
if (only === undefined && (wanted.length === 0 || wanted.includes('readCounters'))) {
  process.stdout.write(execFileSync(path.join(__dirname, '../build/dev/bench/gathering'), { encoding: 'utf8' }));
}

// The reader's own figure: files read through one directory handle against
// files opened by path, as the process scans do.
if (only === undefined && (wanted.length === 0 || wanted.includes('reader'))) {
  process.stdout.write(execFileSync(path.join(__dirname, '../build/dev/bench/read_handles'), { encoding: 'utf8' }));
}

// The package as users install it, only when named (it packs the tarball and
// installs it several times): bench/package.js.
if (wanted.includes('package')) require('./package.js');

// The promise form: the first call (which starts a worker thread) and the
// cost a call adds over the synchronous one once the worker runs. Then the
// live view's own processor use over ten seconds at its 1 s interval.
async function promiseForm() {
  const promises = require('../lib/promises/index.js');
  let start = process.hrtime.bigint();
  await promises.getMemoryInfo();
  const first = Number(process.hrtime.bigint() - start);
  const sync = [];
  const promised = [];
  for (let r = 0; r < 2000; r++) {
    start = process.hrtime.bigint();
    addon.getMemoryInfo();
    sync.push(Number(process.hrtime.bigint() - start));
    start = process.hrtime.bigint();
    await promises.getMemoryInfo();
    promised.push(Number(process.hrtime.bigint() - start));
  }
  const s = stats(sync);
  const p = stats(promised);
  console.log('\npromise form, getMemoryInfo (per call, µs; 2000 calls each, alternating)');
  console.log(`  first call, starting the worker              ${us(first)}`);
  line('synchronous', s);
  line('promise', p);
  console.log(`  overhead of the promise form                 median ${us(p.median - s.median)}`);
}

function ticks(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]); // utime, stime (fields 14 and 15)
}

async function liveView() {
  const { spawn } = require('node:child_process');
  const child = spawn(process.execPath, [path.join(__dirname, '../bin/system-info.js'), '--watch', '1'], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  await sleep(3000); // start-up and the first samples
  const before = ticks(child.pid);
  const wallStart = process.hrtime.bigint();
  await sleep(10_000);
  const used = (ticks(child.pid) - before) / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
  const wall = Number(process.hrtime.bigint() - wallStart) / 1e9;
  child.kill('SIGTERM');
  console.log('\nlive view (system-info --watch 1), its own processor time over 10 s after start-up');
  console.log(`  ${(used * 1000).toFixed(0)} ms of processor time in ${wall.toFixed(1)} s: ${((used / wall) * 100).toFixed(2)} % of one core`);
}

(async () => {
  if (only !== undefined) return;
  if (wanted.length === 0 || wanted.includes('promises')) await promiseForm();
  if (wanted.length === 0 || wanted.includes('watch')) await liveView();
  if (wanted.length === 0 || wanted.includes('growth')) {
    spawnSync(process.execPath, ['--expose-gc', path.join(__dirname, 'growth.js')], { stdio: 'inherit' });
  }
  if (wanted.length === 0 || wanted.includes('exporters')) {
    const exporters = spawnSync(process.execPath, ['--expose-gc', path.join(__dirname, 'exporters.js')], { stdio: 'inherit' });
    process.exit(exporters.status ?? 1);
  }
  process.exit(0);
})();

#!/usr/bin/env node
'use strict';

// The add-on under load and churn, with figures: every export from eight
// worker threads at once; resident memory and open descriptors over many
// calls; processes with threads starting and ending during the process and
// disk calls; and, as root, interfaces and mounts coming and going in
// private namespaces during the network and disk calls. Every result is
// checked to be well formed; any throw, crash or malformed record fails the
// run. Bounded in time; `--short` is the form CI runs (under a minute).
//
// Usage: node bench/stress.js [--short]

const fs = require('node:fs');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { Worker, isMainThread, parentPort, workerData } = require('node:worker_threads');

const ROOT = path.resolve(__dirname, '..');
const addon = require(path.join(ROOT, 'index.js'));
const SHORT = process.argv.includes('--short') || workerData?.short;
const CHURN = path.join(ROOT, 'build/dev/bench/churn');

// Exports that wait on purpose (a sampling sleep, or a child process).
const PAUSING = new Set(['getCpuInfo', 'getNetworkInfo', 'getCurrentNetwork', 'getGpuInfo']);
const ARGS = { getProcessInfo: [1] };
const names = Object.keys(addon);
// The counters module's one function, measured beside the nine.
const { readCounters } = require(path.join(ROOT, 'lib/counters/index.js'));
const EXTRA = { readCounters: () => readCounters() };
const call = (name) => (EXTRA[name] ? EXTRA[name]() : addon[name](...(ARGS[name] ?? [])));

// ---- well-formed results ------------------------------------------------

const PROCESS_KEYS = ['pid', 'name', 'subList', 'startTime', 'runTime', 'cpuUsage', 'memoryUsage', 'usedMemory'];
const PROCESS_REQUIRED = new Set(['pid', 'name', 'startTime', 'runTime', 'usedMemory']);

// A process record and its whole tree: known keys in their order, the
// required ones present, numbers where numbers belong, no entry twice.
function checkProcess(record, seen = new Set()) {
  const keys = Object.keys(record);
  let at = 0;
  for (const key of keys) {
    const index = PROCESS_KEYS.indexOf(key, at);
    if (index < 0) throw new Error(`process record with keys out of order: ${keys}`);
    at = index + 1;
  }
  for (const key of PROCESS_REQUIRED) if (!(key in record)) throw new Error(`process record without ${key}`);
  if (typeof record.name !== 'string') throw new Error('process name is not a string');
  for (const key of ['pid', 'startTime', 'runTime', 'usedMemory']) {
    if (!Number.isFinite(record[key]) || record[key] < 0) throw new Error(`process ${key} is ${record[key]}`);
  }
  if (seen.has(record.pid)) throw new Error(`pid ${record.pid} twice in one tree`);
  seen.add(record.pid);
  if ('subList' in record) {
    if (!Array.isArray(record.subList) || record.subList.length === 0) throw new Error('empty or odd subList');
    for (const child of record.subList) checkProcess(child, seen);
  }
  return seen.size;
}

// The shape of a value: key order and leaf kinds; a list becomes the set of
// its elements' shapes, so lists whose length changes keep their shape.
function shape(value) {
  if (value === null) return 'null';
  if (value instanceof Date) return 'Date';
  if (Array.isArray(value)) return [...new Set(value.map((v) => JSON.stringify(shape(v))))].sort();
  if (typeof value === 'object') return Object.entries(value).map(([k, v]) => [k, shape(v)]);
  return typeof value;
}

function check(name, value, expected) {
  if (name === 'getProcessInfo' || name === 'getCurrentProcessInfo') return checkProcess(value);
  const got = JSON.stringify(shape(value));
  // A list may be empty in one reading and not in another (interfaces,
  // mounts); the element shapes that do appear must be the expected ones.
  if (got !== expected && !subsetOf(shape(value), JSON.parse(expected))) {
    throw new Error(`${name}: shape ${got} differs from ${expected}`);
  }
  return 1;
}

function subsetOf(a, b) {
  if (typeof a === 'string' || typeof b === 'string') return a === b;
  if (a.length === 0 || typeof a[0] === 'string') return a.every((x) => b.includes(x));
  if (a.length !== b.length) return false;
  return a.every(([k, v], i) => k === b[i][0] && subsetOf(v, b[i][1]));
}

// ---- worker threads ------------------------------------------------------

if (!isMainThread) {
  const { expected, counts } = workerData;
  const done = {};
  for (const name of names) {
    for (let i = 0; i < counts[name]; i++) check(name, call(name), expected[name]);
    done[name] = counts[name];
  }
  parentPort.postMessage(done);
  return;
}

// ---- the main thread -----------------------------------------------------

const rows = [];
const row = (what, figures) => {
  rows.push([what, figures]);
  console.log(`  ${what.padEnd(58)} ${figures}`);
};

function residentKiB() {
  return Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync('/proc/self/status', 'utf8'))[1]);
}
const openDescriptors = () => fs.readdirSync('/proc/self/fd').length;

function expectedShapes() {
  return Object.fromEntries(names.map((n) => [n, JSON.stringify(shape(call(n)))]));
}

async function threads(expected) {
  const counts = Object.fromEntries(names.map((n) => [n, PAUSING.has(n) ? (SHORT ? 3 : 20) : SHORT ? 100 : 1000]));
  const started = Date.now();
  const results = await Promise.all(
    Array.from({ length: 8 }, () => new Promise((resolve, reject) => {
      const w = new Worker(__filename, { workerData: { expected, counts, short: SHORT } });
      w.once('message', resolve);
      w.once('error', reject);
      w.once('exit', (code) => code !== 0 && reject(new Error(`worker exited with ${code}`)));
    })),
  );
  const calls = results.reduce((sum, r) => sum + Object.values(r).reduce((a, b) => a + b, 0), 0);
  row('8 worker threads, every export, shapes as on the main thread', `${calls} calls in ${((Date.now() - started) / 1000).toFixed(1)} s`);
}

// Resident memory and descriptors between call `from` and call `to`.
const GROWTH_LIMIT_MS = 6 * 60_000;
const signed = (n) => (n > 0 ? `+${n}` : `${n}`);

// V8 grows its own heap to a plateau over the first tens of thousands of
// objects, so the heap's growth is shown beside the resident growth: what
// the add-on itself kept is the difference.
function growth(name, from, to) {
  for (let i = 0; i < from; i++) call(name);
  global.gc?.();
  const rss = residentKiB();
  const heap = process.memoryUsage().heapTotal;
  const fds = openDescriptors();
  // Bounded in time: on a machine with thousands of processes the process
  // and disk calls take tens of milliseconds each.
  const deadline = Date.now() + GROWTH_LIMIT_MS;
  let last = from;
  while (last < to && Date.now() < deadline) {
    for (const end = Math.min(to, last + 1000); last < end; last++) call(name);
  }
  global.gc?.();
  const grown = residentKiB() - rss;
  const heapGrown = Math.round((process.memoryUsage().heapTotal - heap) / 1024);
  row(`${name}: calls ${from} to ${last}`,
    `resident ${signed(grown)} KiB (V8 heap ${signed(heapGrown)} KiB, rest ${signed(grown - heapGrown)} KiB), ` +
      `${signed(openDescriptors() - fds)} descriptors`);
}

// The pausing exports at once, one worker thread each, measured at the
// process level.
async function pausingGrowth(from, to) {
  const pausing = names.filter((n) => PAUSING.has(n));
  const rssFds = () => [residentKiB(), openDescriptors()];
  const source = `
    const { parentPort, workerData } = require('node:worker_threads');
    const addon = require(workerData.index);
    parentPort.on('message', (n) => { for (let i = 0; i < n; i++) addon[workerData.name](); parentPort.postMessage(n); });`;
  const workers = pausing.map((name) => new Worker(source, { eval: true, workerData: { index: path.join(ROOT, 'index.js'), name } }));
  const run = (n) => Promise.all(workers.map((w) => new Promise((resolve) => { w.once('message', resolve); w.postMessage(n); })));
  const started = Date.now();
  await run(from);
  global.gc?.();
  const [rss, fds] = rssFds();
  await run(to - from);
  global.gc?.();
  const [rss2, fds2] = rssFds();
  await Promise.all(workers.map((w) => w.terminate()));
  row(`${pausing.join(', ')} at once: calls ${from} to ${to}`,
    `resident ${signed(rss2 - rss)} KiB, ${signed(fds2 - fds)} descriptors (${((Date.now() - started) / 1000).toFixed(0)} s)`);
}

// Short-lived processes, each with threads, started and ended while the
// process and disk calls read /proc.
function processChurn(count) {
  if (!fs.existsSync(CHURN)) throw new Error(`${CHURN} is not built: run npm run build:dev`);
  const script = `for i in $(seq 1 ${count}); do "${CHURN}" 3 15 & if [ $((i % 25)) -eq 0 ]; then wait; fi; done; wait`;
  const churner = spawn('sh', ['-c', script], { stdio: 'ignore' });
  let exited = false;
  churner.on('exit', () => (exited = true));
  const targets = names.filter((n) => ['getProcessInfo', 'getCurrentProcessInfo', 'getDiskInfo'].includes(n));
  const expected = expectedShapes();
  let calls = 0;
  let entries = 0;
  const started = Date.now();
  return new Promise((resolve, reject) => {
    const loop = () => {
      try {
        for (let i = 0; i < 20; i++) {
          for (const name of targets) {
            entries += check(name, call(name), expected[name]);
            calls++;
          }
        }
      } catch (err) {
        churner.kill();
        reject(err);
        return;
      }
      if (!exited) setImmediate(loop);
      else {
        row(`${count} processes of 3 threads each during ${targets.join(', ')}`,
          `${calls} calls, ${entries} records checked, ${((Date.now() - started) / 1000).toFixed(1)} s`);
        resolve();
      }
    };
    loop();
  });
}

const isRoot = process.getuid?.() === 0;

// Runs this script's `mode` in private namespaces and takes its row.
function inNamespaces(flags, mode, what) {
  if (!isRoot) {
    row(what, 'skipped: not root');
    return;
  }
  const r = spawnSync('unshare', [...flags, process.execPath, __filename, mode, ...(SHORT ? ['--short'] : [])], {
    encoding: 'utf8',
    timeout: 120_000,
  });
  if (r.status !== 0) throw new Error(`${mode} failed (${r.status ?? r.signal}): ${r.stderr}`);
  row(what, r.stdout.trim().split('\n').pop());
}

// Inside `unshare -n -m`: a sysfs of this namespace, then veth pairs added
// and removed while the network calls read.
function netnsChild() {
  spawnSync('mount', ['-t', 'sysfs', 'none', '/sys']);
  spawnSync('ip', ['link', 'set', 'lo', 'up']);
  const target = SHORT ? 30 : 300;
  // One line per veth pair added (and the pair five before it removed).
  const script = 'i=0; while :; do i=$((i + 1)); ip link add v$i type veth peer name w$i && ' +
    'ip addr add 10.77.$((i % 250)).1/24 dev v$i && ip link set v$i up; ip link del v$((i - 5)) 2>/dev/null; echo; done';
  churnDuring(script, target, ['getNetworkInfo', 'getCurrentNetwork'], 'veth pairs added and removed');
}

// Runs `script` (which prints a line per change it makes) while `names` are
// called `target` times each, checking every result, then prints the row.
function churnDuring(script, target, names, what) {
  const churner = spawn('sh', ['-c', script], { stdio: ['ignore', 'pipe', 'ignore'] });
  let changes = 0;
  churner.stdout.on('data', (chunk) => {
    for (const byte of chunk) if (byte === 10) changes++;
  });
  const expected = expectedShapes();
  let calls = 0;
  const loop = () => {
    for (const name of names) {
      if (!addon[name]) continue;
      check(name, call(name), expected[name]);
      calls++;
    }
    if (calls < target * names.length) setImmediate(loop);
    else {
      churner.kill();
      console.log(`${calls} calls while ${changes} ${what}`);
    }
  };
  loop();
}

// Inside `unshare -m`: tmpfs and bind mounts made and undone while the disk
// call reads the mount table.
function mntnsChild() {
  spawnSync('mount', ['--make-rprivate', '/']);
  const base = fs.mkdtempSync('/tmp/system-info-stress-');
  const target = SHORT ? 300 : 3000;
  // One line per tmpfs and bind mount made (and the pair before undone).
  const script = `i=0; while :; do i=$((i + 1)); mkdir -p "${base}/t$i" "${base}/b$i"; mount -t tmpfs none "${base}/t$i"; ` +
    `mount --bind "${base}/t$i" "${base}/b$i"; umount "${base}/b$((i - 1))" "${base}/t$((i - 1))" 2>/dev/null; echo; done`;
  churnDuring(script, target, ['getDiskInfo'], 'tmpfs and bind mount pairs made and undone');
}

async function main() {
  console.log(`stress run${SHORT ? ' (short form)' : ''}; exports: ${names.join(', ')}`);
  await threads(expectedShapes());
  const [from, to] = SHORT ? [1000, 3000] : [1000, 100_000];
  for (const name of names.filter((n) => !PAUSING.has(n))) growth(name, from, to);
  growth('readCounters', from, to);
  await pausingGrowth(SHORT ? 3 : 100, SHORT ? 10 : 1000);
  await processChurn(SHORT ? 100 : 500);
  if (names.includes('getNetworkInfo')) inNamespaces(['-n', '-m'], '--netns-child', 'interfaces churned in a private network namespace');
  if (names.includes('getDiskInfo')) inNamespaces(['-m'], '--mntns-child', 'mounts churned in a private mount namespace');
  console.log('\nall results well formed; no throw, no crash');
}

if (process.argv.includes('--netns-child')) netnsChild();
else if (process.argv.includes('--mntns-child')) mntnsChild();
else
  main().catch((err) => {
    console.error(`stress: ${err.stack ?? err}`);
    process.exit(1);
  });

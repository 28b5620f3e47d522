'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { Worker } = require('node:worker_threads');

const { getProcessInfo, getCurrentProcessInfo } = require('../../index.js');
const { readMeminfo, unlessEmulated } = require('./helpers.js');

const KEYS = ['pid', 'name', 'subList', 'startTime', 'runTime', 'cpuUsage', 'memoryUsage', 'usedMemory'];
const PLACEHOLDER_KEYS = ['pid', 'name', 'startTime', 'runTime', 'usedMemory'];

// The fields of a stat line after its name, numbered as in proc(5).
function statOf(file) {
  const text = fs.readFileSync(file, 'latin1');
  const close = text.lastIndexOf(')');
  const fields = text.slice(close + 2).trim().split(' ');
  return {
    name: text.slice(text.indexOf('(') + 1, close),
    field: (n) => Number(fields[n - 3]),
  };
}

function threadIds() {
  return fs.readdirSync('/proc/self/task').map(Number).sort((a, b) => a - b);
}

// Every record of a tree, depth first.
function* records(p) {
  yield p;
  for (const sub of p.subList ?? []) yield* records(sub);
}

function checkShape(p) {
  for (const r of records(p)) {
    const keys = Object.keys(r);
    assert.deepEqual(keys, KEYS.filter((k) => keys.includes(k)), `order of ${r.pid}`);
    assert.ok(!('cpuUsage' in r), 'the table is read once: no processor usage');
    if ('subList' in r) assert.ok(r.subList.length > 0, 'a sub list is never empty');
    for (const key of ['pid', 'startTime', 'runTime']) assert.ok(Number.isInteger(r[key]) && r[key] >= 0);
    assert.equal(typeof r.name, 'string');
  }
}

function sleeper(seconds = 30) {
  const child = spawn('sleep', [String(seconds)], { stdio: 'ignore' });
  return new Promise((resolve, reject) => {
    child.once('spawn', () => resolve(child));
    child.once('error', reject);
  });
}

test('the current process is this Node.js process, with its threads in its sub list', unlessEmulated(
  'the emulator answers /proc/self/stat itself, naming its guest, while the /proc/<pid> files the add-on reads are the kernel\'s',
), () => {
  const before = threadIds();
  const p = getCurrentProcessInfo();
  const after = threadIds();
  checkShape(p);
  assert.equal(p.pid, process.pid);
  assert.equal(p.name, statOf('/proc/self/stat').name);
  const listed = new Set(p.subList.map((s) => s.pid));
  assert.ok(!listed.has(process.pid), 'the main thread is the process itself');
  if (before.join() === after.join()) {
    for (const tid of after.filter((t) => t !== process.pid)) assert.ok(listed.has(tid), `thread ${tid}`);
  }
  for (const s of p.subList) {
    if (after.includes(s.pid)) {
      assert.equal(s.name, fs.readFileSync(`/proc/self/task/${s.pid}/comm`, 'latin1').trimEnd());
      assert.ok(!('subList' in s), 'a thread has no sub list');
    } else if (fs.existsSync(`/proc/${s.pid}/stat`)) {
      assert.equal(statOf(`/proc/${s.pid}/stat`).field(4), process.pid, `${s.pid} is a child`);
    }
  }
});

test('start and run time agree with the clock and /proc/self/stat', unlessEmulated(
  'the emulator answers /proc/self/stat itself, with a start time of its own reckoning',
), () => {
  const p = getCurrentProcessInfo();
  const now = Math.floor(Date.now() / 1000);
  assert.ok(Math.abs(p.runTime - (now - p.startTime)) <= 1, `${p.runTime} vs ${now - p.startTime}`);
  const btime = Number(/^btime\s+(\d+)/m.exec(fs.readFileSync('/proc/stat', 'utf8'))[1]);
  // Linux counts stat times in 100 ticks a second on every architecture.
  assert.equal(p.startTime, btime + Math.floor(statOf('/proc/self/stat').field(22) / 100));
  assert.ok(Math.abs(p.startTime - (now - process.uptime())) <= 2);
});

test('used memory is the resident set, its share is of MemTotal', unlessEmulated(
  'the emulator\'s own /proc/self/stat, from which Node.js reads its resident set, says 0',
), () => {
  const p = getCurrentProcessInfo();
  const rss = process.memoryUsage.rss();
  const mib = rss / 2 ** 20;
  assert.ok(Math.abs(p.usedMemory - mib) < Math.max(4, mib * 0.05), `${p.usedMemory} vs ${mib} MiB`);
  const total = readMeminfo().get('MemTotal') * 1024;
  const share = Math.round((p.usedMemory * 2 ** 20 * 10000) / total) / 100;
  assert.ok(Math.abs(p.memoryUsage - share) <= 0.02, `${p.memoryUsage} vs ${share}`);
  assert.equal(p.memoryUsage, Math.fround(p.memoryUsage), 'a single-precision value');
});

test('a spawned child is in its parent sub list, and alone has no sub list', async () => {
  const child = await sleeper();
  try {
    const entry = getCurrentProcessInfo().subList.find((s) => s.pid === child.pid);
    assert.ok(entry, 'the child is listed');
    assert.equal(entry.name, 'sleep');
    assert.ok(!('subList' in entry));
    const alone = getProcessInfo(child.pid);
    assert.equal(alone.pid, child.pid);
    assert.equal(alone.name, 'sleep');
    assert.deepEqual(Object.keys(alone), ['pid', 'name', 'startTime', 'runTime', 'memoryUsage', 'usedMemory']);
    assert.ok(getProcessInfo(1).subList !== undefined, 'process 1 has children');
  } finally {
    child.kill();
  }
});

test('a thread asked for by its identifier is its own record', async () => {
  const before = new Set(threadIds());
  const worker = new Worker('require("node:worker_threads").parentPort.postMessage("up"); setInterval(() => {}, 1000);', {
    eval: true,
  });
  await new Promise((resolve) => worker.once('message', resolve));
  try {
    const added = threadIds().filter((t) => !before.has(t));
    assert.ok(added.length > 0, 'the worker has a thread');
    for (const tid of added) {
      const t = getProcessInfo(tid);
      assert.equal(t.pid, tid);
      assert.equal(t.name, fs.readFileSync(`/proc/self/task/${tid}/comm`, 'latin1').trimEnd());
      assert.ok(!('subList' in t));
      assert.ok(t.startTime > 0);
    }
  } finally {
    await worker.terminate();
  }
});

test('an identifier that names nothing gives the placeholder', () => {
  for (const [arg, pid] of [
    [999999999, 999999999],
    [-1, 4294967295],
    [NaN, 0],
  ]) {
    const p = getProcessInfo(arg);
    assert.deepEqual(p, { pid, name: 'Unknown', startTime: 0, runTime: 0, usedMemory: 0 });
    assert.deepEqual(Object.keys(p), PLACEHOLDER_KEYS);
  }
  // Fractions are truncated, arguments after the first ignored.
  assert.equal(getProcessInfo(process.pid + 0.9).pid, process.pid);
  assert.equal(getProcessInfo(process.pid, 'more', 3).name, getCurrentProcessInfo().name);
});

test('an argument that is not a Number throws NumberExpected naming its type', () => {
  const cases = [
    [[], 'Undefined'],
    [['1'], 'String'],
    [[null], 'Null'],
    [[1n], 'Unknown'],
    [[{}], 'Object'],
  ];
  for (const [args, type] of cases) {
    assert.throws(
      () => getProcessInfo(...args),
      (e) => e instanceof Error && e.code === 'NumberExpected' && e.message.includes(`napi value ${type} `),
      type,
    );
  }
});

test('the figures survive a storm of short-lived processes and threads', async () => {
  // A child that keeps starting processes and threads that end at once,
  // for a bounded time.
  const storm = spawn(
    process.execPath,
    [
      '-e',
      `const { spawnSync } = require('node:child_process');
       const { Worker } = require('node:worker_threads');
       const end = Date.now() + 4000;
       (async () => {
         while (Date.now() < end) {
           spawnSync('true');
           await new Promise((r) => new Worker('0', { eval: true }).once('exit', r));
         }
       })();`,
    ],
    { stdio: 'ignore' },
  );
  await new Promise((resolve) => storm.once('spawn', resolve));
  try {
    const end = Date.now() + 2000;
    let calls = 0;
    while (Date.now() < end) {
      const self = getCurrentProcessInfo();
      checkShape(self);
      assert.equal(self.pid, process.pid);
      const all = getProcessInfo(1);
      checkShape(all);
      const pids = [...records(all)].map((r) => r.pid);
      assert.equal(new Set(pids).size, pids.length, 'every entry once');
      calls++;
    }
    assert.ok(calls > 0);
  } finally {
    storm.kill();
  }
});

test('works from a worker thread, naming the same process', async () => {
  const index = path.resolve(__dirname, '../../index.js');
  const worker = new Worker(
    `const { parentPort } = require('node:worker_threads');
     parentPort.postMessage(require(${JSON.stringify(index)}).getCurrentProcessInfo().pid);`,
    { eval: true },
  );
  const pid = await new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  assert.equal(pid, process.pid);
});

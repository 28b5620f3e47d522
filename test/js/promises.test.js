'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const addon = require('../../index.js');
const { readCounters } = require('../../lib/counters/index.js');
const promises = require('../../lib/promises/index.js');
const { unlessEmulated } = require('./helpers.js');

const ROOT = path.resolve(__dirname, '../..');

// The shape of a value: property names in order, and the kind of each leaf
// (numbers that move between calls, such as usage, compare by kind only).
function shape(value) {
  if (value === null) return 'null';
  if (value instanceof Date) return 'Date';
  if (Array.isArray(value)) return value.length === 0 ? [] : [shape(value[0])];
  if (typeof value === 'object') return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, shape(v)]));
  return typeof value;
}

function keysInOrder(value) {
  if (value === null || typeof value !== 'object' || value instanceof Date) return null;
  if (Array.isArray(value)) return value.length === 0 ? [] : [keysInOrder(value[0])];
  return Object.entries(value).map(([k, v]) => [k, keysInOrder(v)]);
}

test('the promise form has the same names, in the same order', () => {
  assert.deepEqual(Object.keys(promises), [...Object.keys(addon), 'readCounters']);
  for (const name of Object.keys(promises)) assert.equal(promises[name].name, name);
});

test('every promise resolves to what the synchronous call returns', async () => {
  const args = { getProcessInfo: [process.pid] };
  for (const name of Object.keys(addon)) {
    const sync = addon[name](...(args[name] ?? []));
    const async_ = await promises[name](...(args[name] ?? []));
    if (name === 'getProcessInfo' || name === 'getCurrentProcessInfo') {
      // Threads come and go: compare the record itself, not its tree.
      assert.deepEqual(Object.keys(async_), Object.keys(sync), name);
      assert.equal(async_.pid, sync.pid, name);
      assert.equal(async_.name, sync.name, name);
      continue;
    }
    assert.deepEqual(shape(async_), shape(sync), name);
    assert.deepEqual(keysInOrder(async_), keysInOrder(sync), name);
    if (sync instanceof Object && 'bootTime' in sync) {
      assert.ok(async_.bootTime instanceof Date);
      assert.equal(async_.bootTime.getTime(), sync.bootTime.getTime());
    }
  }
});

test('a bad argument rejects with the Error the synchronous call throws', { skip: !addon.getProcessInfo }, async () => {
  for (const bad of [undefined, 'x', null, 5n, Symbol('s'), {}]) {
    let thrown;
    try {
      addon.getProcessInfo(bad);
    } catch (err) {
      thrown = err;
    }
    assert.ok(thrown, String(bad?.toString?.()));
    await assert.rejects(promises.getProcessInfo(bad), (err) => {
      assert.ok(err instanceof Error);
      assert.equal(err.message, thrown.message);
      assert.equal(err.code, thrown.code);
      return true;
    });
  }
});

test('readCounters resolves to a record of the shape and keys the synchronous call returns', async () => {
  const cases = [
    [],
    [undefined, { filesystemTimeout: 200 }],
    [['processes', 'disks', 'disks', 'cpu']],
    [['host', 'process', 'memory', 'network']],
    [[]],
  ];
  for (const args of cases) {
    const at = JSON.stringify(args);
    const sync = readCounters(...args);
    const record = await promises.readCounters(...args);
    assert.deepEqual(keysInOrder(record), keysInOrder(sync), at);
    assert.deepEqual(shape(record), shape(sync), at);
    // Figures that do not move between two readings are the same.
    if (sync.cpu) assert.equal(record.cpu.cpus.length, sync.cpu.cpus.length, at);
    if (sync.cpu?.bootTime !== undefined) assert.equal(record.cpu.bootTime, sync.cpu.bootTime, at);
    if (sync.disks) assert.deepEqual(record.disks.map((d) => d.device), sync.disks.map((d) => d.device), at);
    if (sync.memory) assert.equal(record.memory.MemTotal, sync.memory.MemTotal, at);
    if (sync.host) assert.equal(record.host.nodename, sync.host.nodename, at);
    // The worker is a thread of this process.
    if (sync.process) assert.equal(record.process.pid, process.pid, at);
    if (sync.processes) assert.ok(record.processes.some((p) => p.pid === process.pid), at);
  }
  // An option read through an accessor is the option the call takes.
  class Slow {
    get filesystemTimeout() {
      return -1;
    }
  }
  await assert.rejects(promises.readCounters(['cpu'], new Slow()), RangeError);
});

test('readCounters rejects the arguments the synchronous call refuses with the Error it throws', async () => {
  const cases = [
    [['disk']],
    [['cpu', 'memory', 'cpus']],
    [['x'.repeat(100)]],
    [[1]],
    [[Symbol('cpu')]],
    [[['cpu']]],
    ['cpu'],
    [null],
    [{ 0: 'cpu', length: 1 }],
    [new Proxy(['cpu'], {})],
    [['cpu'], null],
    [['cpu'], 500],
    [['cpu'], { filesystemTimeout: '500' }],
    [['cpu'], { filesystemTimeout: -1 }],
    [['cpu'], { filesystemTimeout: 2 ** 31 }],
    [['cpu'], { filesystemTimeout: NaN }],
    // The groups are checked before the options.
    [['disk'], { filesystemTimeout: -1 }],
  ];
  for (const args of cases) {
    let thrown;
    try {
      readCounters(...args);
    } catch (err) {
      thrown = err;
    }
    const at = String(args.map((a) => (typeof a === 'symbol' ? 'symbol' : JSON.stringify(a))));
    assert.ok(thrown, `the synchronous call took ${at}`);
    let promise;
    assert.doesNotThrow(() => {
      promise = promises.readCounters(...args);
    }, at);
    await assert.rejects(promise, (err) => {
      assert.equal(err.constructor, thrown.constructor, at);
      assert.equal(err.message, thrown.message, at);
      assert.equal(err.code, thrown.code, at);
      return true;
    });
  }
});

test('readCounters refuses a sparse array of 2^32-1 groups at once, as the synchronous call does, without copying it', () => {
  // In a child, so that a copy that exhausts the heap fails this test
  // instead of ending the whole test file.
  const script = `
    const { readCounters } = require(${JSON.stringify(path.join(ROOT, 'lib', 'counters', 'index.js'))});
    const promises = require(${JSON.stringify(path.join(ROOT, 'lib', 'promises', 'index.js'))});
    const sparse = (...first) => Object.assign(first, { length: 2 ** 32 - 1 });
    const seen = (err) => [err.constructor.name, err.message, err.code];
    (async () => {
      const out = [];
      for (const groups of [sparse(), sparse('cpu', 'memory'), sparse('cpu', 'disk')]) {
        let thrown = null;
        try { readCounters(groups); } catch (err) { thrown = seen(err); }
        out.push([thrown, await promises.readCounters(groups).then(() => null, seen)]);
      }
      console.log(JSON.stringify(out));
    })();`;
  const run = spawnSync(process.execPath, ['--max-old-space-size=256', '-e', script], { encoding: 'utf8', timeout: 60_000 });
  assert.equal(run.signal, null, run.stderr);
  assert.equal(run.status, 0, run.stderr.slice(0, 2000));
  const results = JSON.parse(run.stdout);
  assert.equal(results.length, 3);
  for (const [thrown, rejected] of results) {
    assert.notEqual(thrown, null, 'the synchronous call took a sparse array');
    assert.deepEqual(rejected, thrown);
  }
  assert.deepEqual(results[0][0], ['TypeError', results[0][0][1], 'ERR_INVALID_ARG_VALUE']);
  assert.match(results[1][0][1], /a value of type Undefined is not a group/);
  assert.match(results[2][0][1], /"disk" is not a group/);
});

test('a quick call settles ahead of the sampling calls and of the readCounters calls in flight', unlessEmulated(
  'under the emulator a quick call can take longer than the 200 ms sample the order depends on',
), async (t) => {
  // Every lane's workers running, so no start-up is measured.
  await Promise.all([promises.getMemoryInfo(), promises.getHostInfo(), promises.readCounters(['cpu']), promises.readCounters(['cpu'])]);
  const settled = [];
  const started = process.hrtime.bigint();
  const track = (name, promise) => promise.then(() => settled.push([name, Number(process.hrtime.bigint() - started) / 1e6]));
  // Every group but the process table, which under a sanitizer takes a
  // good part of the 200 ms sample to read.
  const every = ['cpu', 'memory', 'cgroup', 'filesystems', 'disks', 'network', 'host', 'process'];
  const calls = [];
  // The samples first, so a readCounters sharing their workers would wait
  // behind them; the reads take a millisecond or a few each, two at a time.
  for (let i = 0; i < 4; i++) calls.push(track('getCpuInfo', promises.getCpuInfo()));
  for (let i = 0; i < 8; i++) calls.push(track('readCounters', promises.readCounters(every)));
  calls.push(track('getMemoryInfo', promises.getMemoryInfo()));
  await Promise.all(calls);
  t.diagnostic(`settled: ${settled.map(([name, ms]) => `${name} ${ms.toFixed(1)} ms`).join(', ')}`);
  const order = settled.map(([name]) => name);
  assert.ok(order.indexOf('getMemoryInfo') < order.lastIndexOf('readCounters'), order.join(', '));
  assert.ok(order.indexOf('getMemoryInfo') < order.indexOf('getCpuInfo'), order.join(', '));
  // And no readCounters waits behind a 200 ms sample.
  assert.ok(order.lastIndexOf('readCounters') < order.indexOf('getCpuInfo'), order.join(', '));
});

test('calls in flight at once run at once', async () => {
  // Each call waits for the other to start: run one after the other, the
  // first would give up after its wait and report that the second never came.
  const { createPool } = require('../../lib/promises/pool.js');
  const pool = createPool([{ file: path.join(__dirname, 'fixtures', 'pool-module.js'), waiting: ['meets'] }]);
  const shared = new SharedArrayBuffer(8);
  assert.deepEqual(await Promise.all([pool.meets(shared, 0, 1, 20_000), pool.meets(shared, 1, 0, 20_000)]), [true, true]);
  // The nine's sampling calls are in such a lane: two samples and a quick call at once.
  const [a, b, m] = await Promise.all([promises.getCpuInfo(), promises.getCpuInfo(), promises.getMemoryInfo()]);
  assert.equal(typeof a.usage, 'number');
  assert.equal(typeof b.usage, 'number');
  assert.equal(typeof m.total, 'number');
});

test('an Error thrown inside a worker reaches the promise with its type, message and code', async () => {
  const { createPool } = require('../../lib/promises/pool.js');
  const pool = createPool([{ file: path.join(__dirname, 'fixtures', 'pool-module.js'), waiting: ['echoes'] }]);
  assert.deepEqual(Object.keys(pool), ['fails', 'refuses', 'throwsAString', 'echoes', 'meets', 'threadId', 'exits']);
  const cases = [
    [() => pool.fails(), Error, 'Failed to create napi Object', 'GenericFailure'],
    [() => pool.refuses('disk'), TypeError, '"disk" is not a group', 'ERR_INVALID_ARG_VALUE'],
    [() => pool.throwsAString(), Error, 'plain text', undefined],
  ];
  for (const [call, type, message, code] of cases) {
    await assert.rejects(call(), (err) => {
      assert.equal(err.constructor, type);
      assert.equal(err.message, message);
      assert.equal(err.code, code);
      assert.equal('code' in err, code !== undefined);
      return true;
    });
  }
  assert.deepEqual(await pool.echoes(1, 'two', [3], { four: 4 }), [1, 'two', [3], { four: 4 }]);
  // An argument a worker cannot be sent rejects, and leaves the pool working.
  await assert.rejects(pool.echoes(() => 1), { name: 'DataCloneError' });
  assert.deepEqual(await pool.echoes(5), [5]);
});

test('no call waits behind the calls that sample or wait for a child', unlessEmulated(
  'under the emulator a quick call can take longer than the 200 ms sample the order depends on',
), async (t) => {
  // Both workers of the reading lane running, so no start-up is measured.
  await Promise.all([promises.getMemoryInfo(), promises.getHostInfo()]);
  const settled = [];
  const started = process.hrtime.bigint();
  const track = (name, promise) => promise.then(() => settled.push([name, Number(process.hrtime.bigint() - started) / 1e6]));
  const calls = [];
  for (let i = 0; i < 8; i++) calls.push(track('getCpuInfo', promises.getCpuInfo()));
  for (let i = 0; i < 4; i++) calls.push(track('getNetworkInfo', promises.getNetworkInfo()));
  for (let i = 0; i < 4; i++) calls.push(track('getCurrentNetwork', promises.getCurrentNetwork()));
  calls.push(track('getMemoryInfo', promises.getMemoryInfo()));
  calls.push(track('getHostInfo', promises.getHostInfo()));
  await Promise.all(calls);
  t.diagnostic(`settled: ${settled.map(([name, ms]) => `${name} ${ms.toFixed(1)} ms`).join(', ')}`);
  // Each sampling call sleeps 100 ms or more; the quick calls settle first.
  assert.deepEqual(settled.slice(0, 2).map(([name]) => name).sort(), ['getHostInfo', 'getMemoryInfo']);
});

// The longest delay of a 10 ms interval timer while `work` runs.
// How many times a 5 ms timer fires while `work` is in flight: none while a
// synchronous call holds the event loop, many while a worker does the work.
// Counting firings rather than timing them, a stall of the machine in the
// middle does not make the loop look held.
async function ticksDuring(work) {
  let ticks = 0;
  const timer = setInterval(() => ticks++, 5);
  await new Promise((resolve) => setTimeout(resolve, 20));
  const before = ticks;
  await work();
  const during = ticks - before;
  clearInterval(timer);
  return during;
}

test('the event loop keeps running during a promise call, not during the synchronous one', async (t) => {
  await promises.getCpuInfo(); // the worker is started
  const blocked = await ticksDuring(async () => addon.getCpuInfo());
  const free = await ticksDuring(() => promises.getCpuInfo());
  t.diagnostic(`a 5 ms timer fired ${blocked} times during the 200 ms synchronous call, ${free} times during the promise`);
  assert.equal(blocked, 0, 'no timer runs while the synchronous call holds the loop');
  assert.ok(free >= 3, `the timer fired ${free} times during the promise call`);
});

test('a program that makes one promise call exits by itself', () => {
  const result = spawnSync(
    process.execPath,
    ['-e', `require(${JSON.stringify(path.join(ROOT, 'lib', 'promises', 'index.js'))}).getCpuInfo().then((c) => console.log(typeof c.usage))`],
    { encoding: 'utf8', timeout: 20_000 },
  );
  assert.equal(result.signal, null, 'it had to be killed');
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout.trim(), 'number');
});

test('a worker that dies is replaced in its own lane, and every call queued on it settles', { timeout: 60_000 }, async () => {
  const { createPool } = require('../../lib/promises/pool.js');
  // One worker in the lane that dies, so that every call queues on it.
  const pool = createPool([{ file: path.join(__dirname, 'fixtures', 'pool-module.js'), waiting: ['meets', 'exits', 'threadId'] }], {
    waitingWorkers: 1,
  });
  const first = await pool.threadId();
  const reading = await pool.echoes('reading');
  // Held by a call that waits for slot 1, the worker has these queued: one
  // that ends it, then three more made before it ends.
  const shared = new SharedArrayBuffer(8);
  const flags = new Int32Array(shared);
  const held = pool.meets(shared, 0, 1, 20_000);
  const dies = pool.exits(7);
  const queued = [pool.threadId(), pool.echoes('reading lane'), pool.threadId()];
  while (Atomics.load(flags, 0) === 0) await new Promise((resolve) => setTimeout(resolve, 5));
  Atomics.store(flags, 1, 1);
  Atomics.notify(flags, 1);
  assert.equal(await held, true);
  await assert.rejects(dies, (err) => {
    assert.equal(err.message, 'system_info_node: the worker running exits() stopped: exited with code 7');
    return true;
  });
  const [second, echoed, again] = await Promise.all(queued);
  assert.deepEqual(echoed, ['reading lane']);
  // The queued calls ran on one new worker: the lane's one, replaced.
  assert.equal(typeof second, 'number');
  assert.notEqual(second, first);
  assert.equal(again, second);
  assert.equal(await pool.threadId(), second);
  assert.deepEqual(reading, ['reading']);

  // A worker ended from outside, here with calls queued and none running
  // yet, is replaced the same way; the add-on's pool serves on after it.
  const { Worker } = require('node:worker_threads');
  const original = Worker.prototype.postMessage;
  const terminated = [];
  await promises.getMemoryInfo();
  Worker.prototype.postMessage = function (message) {
    Worker.prototype.postMessage = original;
    terminated.push(this.terminate());
    return original.call(this, message);
  };
  const calls = [promises.getCpuInfo(), promises.getCpuInfo(), promises.getCpuInfo()];
  const outcomes = await Promise.allSettled(calls);
  await Promise.all(terminated);
  assert.equal(terminated.length, 1);
  // At most the one call taken as running rejects; the others resolve on the replacement.
  const rejected = outcomes.filter((o) => o.status === 'rejected');
  assert.ok(rejected.length <= 1, JSON.stringify(outcomes));
  for (const o of rejected) assert.match(o.reason.message, /^system_info_node: the worker running getCpuInfo\(\) stopped: /);
  for (const o of outcomes.filter((o) => o.status === 'fulfilled')) assert.equal(typeof o.value.usage, 'number');
  assert.ok((await promises.getCpuInfo()).usage >= 0);
});

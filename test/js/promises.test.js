'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync, execFileSync } = require('node:child_process');

const addon = require('../../index.js');
const promises = require('../../lib/promises.js');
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
  assert.deepEqual(Object.keys(promises), Object.keys(addon));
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

test('calls in flight at once run at once', unlessEmulated(
  'a worker thread takes longer to start under the emulator than the 200 ms the check allows for it',
), async () => {
  const start = process.hrtime.bigint();
  await Promise.all([promises.getCpuInfo(), promises.getCpuInfo(), promises.getMemoryInfo()]);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  // Two 200 ms samples one after the other would take at least 400 ms.
  assert.ok(ms < 400, `${ms} ms`);
});

// The longest delay of a 10 ms interval timer while `work` runs.
async function worstLateness(work) {
  let worst = 0;
  let last = process.hrtime.bigint();
  const timer = setInterval(() => {
    const now = process.hrtime.bigint();
    worst = Math.max(worst, Number(now - last) / 1e6 - 10);
    last = now;
  }, 10);
  await new Promise((resolve) => setTimeout(resolve, 30));
  await work();
  await new Promise((resolve) => setTimeout(resolve, 30));
  clearInterval(timer);
  return worst;
}

test('the event loop keeps running during a promise call, not during the synchronous one', async (t) => {
  await promises.getCpuInfo(); // the worker is started
  const blocked = await worstLateness(async () => addon.getCpuInfo());
  const free = await worstLateness(() => promises.getCpuInfo());
  t.diagnostic(`timer lateness: synchronous ${blocked.toFixed(1)} ms, promise ${free.toFixed(1)} ms`);
  assert.ok(blocked >= 150, `the synchronous call held the loop only ${blocked} ms`);
  assert.ok(free < blocked / 4, `promise ${free} ms against synchronous ${blocked} ms`);
});

test('a program that makes one promise call exits by itself', () => {
  const result = spawnSync(
    process.execPath,
    ['-e', `require(${JSON.stringify(path.join(ROOT, 'lib', 'promises.js'))}).getCpuInfo().then((c) => console.log(typeof c.usage))`],
    { encoding: 'utf8', timeout: 20_000 },
  );
  assert.equal(result.signal, null, 'it had to be killed');
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout.trim(), 'number');
});

test('a worker that dies is replaced', async () => {
  const { Worker } = require('node:worker_threads');
  // Terminate every worker the pool holds, as a crash would.
  const terminated = [];
  const original = Worker.prototype.postMessage;
  await promises.getMemoryInfo();
  Worker.prototype.postMessage = function (message) {
    terminated.push(this.terminate());
    Worker.prototype.postMessage = original;
    return original.call(this, message);
  };
  await assert.rejects(promises.getCpuInfo());
  await Promise.all(terminated);
  const m = await promises.getMemoryInfo();
  assert.ok(m.total > 0);
});

function hasTmux() {
  try {
    execFileSync('tmux', ['-V'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

test('the live view redraws in a terminal and restores it on Ctrl-C', { skip: !hasTmux() && 'tmux is not installed' }, async () => {
  const session = `system-info-test-${process.pid}`;
  const tmux = (...args) => execFileSync('tmux', ['-L', session, ...args], { encoding: 'utf8' });
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const capture = () => tmux('capture-pane', '-p', '-t', session);
  tmux('new-session', '-d', '-s', session, '-x', '120', '-y', '40', 'env PS1="ready$ " bash --norc --noprofile');
  try {
    await sleep(300);
    tmux('send-keys', '-t', session, `${process.execPath} ${path.join(ROOT, 'bin/system-info.js')} --watch 1`, 'Enter');
    let first = '';
    for (let i = 0; i < 50 && !/cpu\s+\[/.test(first); i++) {
      await sleep(100);
      first = capture();
    }
    assert.match(first, /cpu\s+\[[#.]+\]/);
    assert.match(first, /memory\s+\[[#.]+\]/);
    assert.equal(tmux('display-message', '-p', '-t', session, '#{alternate_on}').trim(), '1');
    await sleep(2100);
    const second = capture();
    const stamp = (screen) => /(\d\d:\d\d:\d\d) UTC/.exec(screen)?.[1];
    assert.ok(stamp(first) && stamp(second), second);
    assert.notEqual(stamp(second), stamp(first), 'the view did not redraw');
    tmux('send-keys', '-t', session, 'C-c');
    let after = '';
    for (let i = 0; i < 50 && !/\nready\$$/.test(after.trimEnd()); i++) {
      await sleep(100);
      after = capture();
    }
    assert.equal(tmux('display-message', '-p', '-t', session, '#{alternate_on}').trim(), '0');
    assert.equal(tmux('display-message', '-p', '-t', session, '#{cursor_flag}').trim(), '1');
    assert.match(after.trimEnd(), /\nready\$$/);
  } finally {
    try {
      tmux('kill-server');
    } catch {
      // already gone
    }
  }
});

test('the live view without a terminal prints a report per interval, or JSON lines', unlessEmulated(
  'Node.js starts too slowly under the emulator for two reports within the 3 seconds the check allows',
), () => {
  const bin = path.join(ROOT, 'bin/system-info.js');
  const plain = spawnSync(process.execPath, [bin, '--watch', '0.3'], { encoding: 'utf8', timeout: 3000, killSignal: 'SIGTERM' });
  const reports = plain.stdout.split('system-info --watch:').length - 1;
  assert.ok(reports >= 2, plain.stdout);
  assert.doesNotMatch(plain.stdout, /\x1b\[/, 'escape sequences without a terminal');

  const json = spawnSync(process.execPath, [bin, '--watch', '0.3', '--json'], { encoding: 'utf8', timeout: 3000, killSignal: 'SIGTERM' });
  const records = json.stdout.trim().split('\n').map((l) => JSON.parse(l));
  assert.ok(records.length >= 2);
  assert.deepEqual(Object.keys(records[0]).slice(0, 3), ['time', 'cpu', 'memory']);
});

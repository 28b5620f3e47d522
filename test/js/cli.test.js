'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { nvmlInstalled } = require('./helpers.js');

const CLI = path.resolve(__dirname, '../../bin/system-info.js');

function run(...args) {
  return spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8' });
}

function runWith(env, ...args) {
  return spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8', env: { ...process.env, ...env } });
}

test('--json prints the chosen facets as records', () => {
  const out = run('--json', 'memory', 'host');
  assert.equal(out.status, 0, out.stderr);
  const report = JSON.parse(out.stdout);
  assert.deepEqual(Object.keys(report), ['host', 'memory']);
  assert.ok(report.memory.total > 0);
  assert.equal(report.host.osType, 'linux');
});

test('the readable report names every facet by default', () => {
  const out = run();
  assert.equal(out.status, 0, out.stderr);
  for (const facet of ['cpu', 'gpu', 'host', 'disk', 'memory', 'network', 'current-network', 'process']) assert.match(out.stdout, new RegExp(`^${facet}$`, 'm'));
});

test('the gpu facet: the listed adapter, or "none found" without one', (t) => {
  if (nvmlInstalled()) return t.skip('NVML is installed here, and answers first');
  const fakeLspci = path.resolve(__dirname, '../support/fake-lspci');
  const listed = runWith(
    { PATH: `${fakeLspci}:${process.env.PATH}`, FAKE_LSPCI_OUTPUT: '00:02.0 VGA compatible controller: Example\n\tMemory: 256M\n' },
    'gpu',
  );
  assert.equal(listed.status, 0, listed.stderr);
  assert.equal(listed.stdout, 'gpu\n  model     Example\n  memory    256 (as the PCI listing gives it)\n');

  // No lspci on PATH: no adapter.
  const none = runWith({ PATH: '/nonexistent-directory' }, 'gpu', 'memory');
  assert.equal(none.status, 0, none.stderr);
  assert.match(none.stdout, /^gpu\n {2}none found\n\nmemory\n/);
  const json = runWith({ PATH: '/nonexistent-directory' }, '--json', 'gpu');
  assert.deepEqual(JSON.parse(json.stdout), { gpu: null });
});

test('process takes a pid, or reports the report itself', () => {
  const asked = JSON.parse(run('--json', 'process', String(process.pid)).stdout).process;
  assert.equal(asked.pid, process.pid);
  assert.ok(asked.subList.length > 0, 'the threads of this process');
  const own = run('--json', 'process');
  assert.equal(own.status, 0, own.stderr);
  // The report runs in a Node.js like this one, whose main thread names the
  // process ("node", or "MainThread" from Node.js 24 on).
  assert.equal(JSON.parse(own.stdout).process.name, fs.readFileSync('/proc/self/comm', 'utf8').trim());
});

test('a pid that is no whole number from 1 to 2^32-1 is refused with status 2; one of no process is one line and status 1', () => {
  const refused = ['0', '4294967296', '99999999999999999999', '-1', '1.5', '0x10', '1e3', 'one'];
  for (const pid of refused) {
    const out = run('process', pid);
    assert.equal(out.status, 2, pid);
    assert.equal(out.stdout, '', pid);
    assert.match(out.stderr, /usage: system-info/, pid);
  }
  for (const pid of ['0', '4294967296']) {
    assert.match(run('process', pid).stderr, new RegExp(`^system-info: process takes a pid, a whole number from 1 to 4294967295, not ${pid}\n`));
  }
  // No process has these pids (the kernel's limit is 2^22); with other
  // facets too, nothing else is printed.
  for (const args of [['process', '999999999'], ['process', '4294967295'], ['--json', 'process', '999999999'], ['host', 'process', '999999999']]) {
    const out = run(...args);
    assert.equal(out.status, 1, args.join(' '));
    assert.equal(out.stdout, '', args.join(' '));
    assert.equal(out.stderr, `system-info: no process has the pid ${args.at(-1)}\n`);
  }
});

test('off Linux the report, the live view and serve print one line naming the platform and exit 1', { timeout: 60_000 }, () => {
  const preload = path.resolve(__dirname, '../support/as-platform.js');
  for (const platform of ['darwin', 'win32']) {
    for (const args of [[], ['--json', 'memory'], ['process', '1'], ['--watch'], ['serve', '--listen', '127.0.0.1:0']]) {
      const out = spawnSync(process.execPath, ['--require', preload, CLI, ...args], {
        encoding: 'utf8',
        env: { ...process.env, AS_PLATFORM: platform },
        timeout: 20_000,
      });
      const at = `${platform}: ${args.join(' ')}`;
      assert.equal(out.signal, null, `${at} had to be killed`);
      assert.equal(out.status, 1, at);
      assert.equal(out.stdout, '', at);
      const command = args[0] === 'serve' ? 'system-info serve' : 'system-info';
      assert.equal(out.stderr, `${command}: the package reads Linux's /proc and /sys and does not run on ${platform}\n`, at);
    }
  }
});

test('an unknown facet or flag is refused with the usage', () => {
  for (const args of [['disks'], ['--yaml'], ['process', '1', '2'], ['memory', '1']]) {
    const out = run(...args);
    assert.equal(out.status, 2);
    assert.match(out.stderr, /usage: system-info/);
  }
});

// The report with its output piped into `reader` (`head -1`, `true`), as a
// shell pipeline would: the report's exit status, its standard error and
// what the reader printed.
function pipedInto(reader, args) {
  const { spawn } = require('node:child_process');
  return new Promise((resolve, reject) => {
    const sink = spawn(reader[0], reader.slice(1), { stdio: ['pipe', 'pipe', 'inherit'] });
    const report = spawn(process.execPath, [CLI, ...args], { stdio: ['ignore', sink.stdin, 'pipe'] });
    // Only the report holds the pipe's writing end now.
    sink.stdin.destroy();
    let stderr = '';
    let read = '';
    report.stderr.on('data', (d) => (stderr += d));
    sink.stdout.on('data', (d) => (read += d));
    const timer = setTimeout(() => {
      report.kill('SIGKILL');
      reject(new Error(`system-info ${args.join(' ')} did not end`));
    }, 30_000);
    report.on('error', reject);
    report.on('close', (status, signal) => {
      clearTimeout(timer);
      sink.on('close', () => resolve({ status, signal, stderr, read }));
      if (sink.exitCode !== null) resolve({ status, signal, stderr, read });
    });
  });
}

test('an output closed early ends the report quietly with status 0', async () => {
  for (const reader of [['head', '-1'], ['true']]) {
    for (const args of [['process', '1'], ['--json', 'process', '1'], ['host', 'memory', 'process', '1']]) {
      const out = await pipedInto(reader, args);
      const at = `system-info ${args.join(' ')} | ${reader.join(' ')}`;
      assert.deepEqual({ status: out.status, signal: out.signal, stderr: out.stderr }, { status: 0, signal: null, stderr: '' }, at);
      if (reader[0] === 'head') assert.equal(out.read, args[0] === '--json' ? '{\n' : `${args[0]}\n`, at);
    }
  }
});

// Sleeping processes in one process group, its leader a shell that waits
// for them; ended by the group's id on every exit path.
function sleepers(count) {
  const { spawn } = require('node:child_process');
  const group = spawn('sh', ['-c', `i=0; while [ $i -lt ${count} ]; do sleep 300 & i=$((i+1)); done; echo started; wait`], {
    detached: true,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const end = () => {
    try {
      process.kill(-group.pid, 'SIGKILL');
    } catch {
      // already ended
    }
  };
  process.on('exit', end);
  const ready = new Promise((resolve, reject) => {
    group.stdout.once('data', resolve);
    group.on('error', reject);
  });
  return { ready, end: () => (end(), process.removeListener('exit', end)), pid: group.pid };
}

test('the whole report with 1,000 more processes, piped into head -1, ends with status 0 and nothing on standard error', async (t) => {
  const extra = sleepers(1000);
  try {
    await extra.ready;
    const tree = JSON.parse(run('--json', 'process', String(extra.pid)).stdout).process;
    assert.equal(tree.subList.length, 1000, 'the sleeping processes are children of their shell');
    const all = ['cpu', 'gpu', 'host', 'disk', 'memory', 'network', 'current-network', 'process', '1'];
    for (const args of [all, ['--json', ...all]]) {
      const out = await pipedInto(['head', '-1'], args);
      t.diagnostic(`system-info ${args.join(' ')} | head -1: status ${out.status}, ${out.stderr.length} bytes on standard error`);
      assert.deepEqual({ status: out.status, signal: out.signal, stderr: out.stderr }, { status: 0, signal: null, stderr: '' });
    }
  } finally {
    extra.end();
  }
});

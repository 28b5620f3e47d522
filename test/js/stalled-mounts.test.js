'use strict';

// A FUSE mount whose daemon answers, then is stopped with SIGSTOP: from then
// on every request of the mount waits for good. readCounters(), metrics(),
// a scrape of `system-info serve` and getDiskInfo() must still return, the
// mount marked as not answering, whatever its type. All in a private mount
// namespace; the daemon (test/support/statfs_fuse_daemon.c) mounts with
// mount(2) itself, so an installed mount helper plays no part.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '../..');
const DAEMON = path.join(ROOT, 'build/dev/support/statfs-fuse-daemon');
const GiB = 2 ** 30;

const isRoot = process.getuid?.() === 0;
const hasUnshare = spawnSync('unshare', ['--version']).status === 0;
const skip = (!isRoot && 'needs root for a mount namespace and a FUSE mount')
  || (!hasUnshare && 'needs unshare for a mount namespace')
  || (!fs.existsSync('/dev/fuse') && 'no /dev/fuse');

// Runs in the namespace: starts the daemon (and the server, for a scrape),
// prints the pid of each at once so that the test can kill them on any way
// out, reads once while the daemon answers, stops it, reads twice more
// (the second read finds the question still pending), and prints the three
// readings.
const CHILD = `
  const { spawn } = require('node:child_process');
  const [dir, type, reader, daemonPath, root] = process.argv.slice(1);
  const say = (o) => process.stdout.write(JSON.stringify(o) + '\\n');
  const output = (stream, re) => new Promise((resolve, reject) => {
    let text = '';
    stream.on('data', (d) => { text += d; const m = re.exec(text); if (m) resolve(m); });
    stream.on('end', () => reject(new Error('ended before ' + re + ': ' + text)));
  });
  // The mount's figures in an exposition: its size and device error samples.
  const sample = (text) => {
    const value = (family) => {
      const line = text.split('\\n').find((l) => l.startsWith(family + '{') && l.includes('mountpoint="' + dir + '"'));
      return line === undefined ? null : Number(line.slice(line.lastIndexOf(' ') + 1));
    };
    return { error: value('node_filesystem_device_error'), size: value('node_filesystem_size_bytes') };
  };
  (async () => {
    const daemon = spawn(daemonPath, [dir, type, 'stalled:/export'], { stdio: ['ignore', 'pipe', 'pipe'] });
    say({ pid: daemon.pid });
    let stderr = '';
    daemon.stderr.on('data', (d) => { stderr += d; });
    try {
      await output(daemon.stdout, /ready\\n/);
    } catch {
      say({ skip: 'the FUSE daemon could not mount: ' + stderr.trim() });
      return;
    }
    let read;
    if (reader === 'readCounters') {
      const { readCounters } = require(root + '/lib/counters/index.js');
      read = () => {
        const f = readCounters(['filesystems'], { filesystemTimeout: 300 }).filesystems.find((m) => m.mountPoint === dir);
        return f && { fsType: f.fsType, error: f.error ?? null, size: f.sizeBytes ?? null };
      };
    } else if (reader === 'metrics') {
      const { metrics } = require(root + '/lib/exporters/prometheus/index.js');
      read = async () => sample(await metrics({ filesystemTimeout: 300 }));
    } else if (reader === 'scrape') {
      // Its own pipes: a descriptor of this process's left open in the
      // server would keep the test waiting for this process's output.
      const server = spawn(process.execPath, [root + '/bin/system-info.js', 'serve', '--listen', '127.0.0.1:0'], { stdio: ['ignore', 'pipe', 'pipe'] });
      say({ pid: server.pid });
      process.on('exit', () => server.kill('SIGKILL'));
      const [, port] = await output(server.stdout, /metrics at http:\\/\\/127\\.0\\.0\\.1:(\\d+)\\/metrics/);
      read = async () => sample(await (await fetch('http://127.0.0.1:' + port + '/metrics')).text());
    } else {
      const { getDiskInfo } = require(root);
      read = () => {
        const info = getDiskInfo();
        const d = info.disks.find((m) => m.mount === dir);
        return d && { totalSpace: d.totalSpace, freeSpace: d.freeSpace, usedSpace: d.usedSpace, sum: info.totalSpace };
      };
    }
    const answering = await read();
    process.kill(daemon.pid, 'SIGSTOP');
    // Read only once the daemon has stopped: one still running could take
    // the next request off /dev/fuse before it stops, and the kernel then
    // waits for its answer uninterruptibly, so that even this process's
    // exit would wait for it.
    const stateOf = () => require('node:fs').readFileSync('/proc/' + daemon.pid + '/stat', 'utf8').replace(/^.*\\) /s, '')[0];
    for (let i = 0; i < 500 && stateOf() !== 'T'; i++) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10);
    const stopped = await read();
    const stillStopped = await read();
    say({ answering, stopped, stillStopped });
  })().catch((e) => say({ failed: String(e.stack) })).finally(() => setImmediate(() => process.exit(0)));
`;

// SIGCONT first: a stopped process takes SIGKILL only once it runs.
function killHard(pid) {
  for (const signal of ['SIGCONT', 'SIGKILL']) {
    try {
      process.kill(pid, signal);
    } catch {
      // gone already
    }
  }
}

async function inNamespace(type, reader) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stalled-mount-'));
  const child = spawn('unshare', ['--mount', '--propagation', 'private', '--', process.execPath, '-e', CHILD, dir, type, reader, DAEMON, ROOT],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const pids = [child.pid];
  const lines = [];
  let stderr = '';
  let rest = '';
  child.stderr.on('data', (d) => { stderr += d; });
  child.stdout.on('data', (d) => {
    rest += d;
    let nl;
    while ((nl = rest.indexOf('\n')) >= 0) {
      const line = JSON.parse(rest.slice(0, nl));
      rest = rest.slice(nl + 1);
      if (line.pid) pids.push(line.pid);
      else lines.push(line);
    }
  });
  // A read that hangs shows as a failure here, before node:test's timeout.
  let timer;
  try {
    const status = await new Promise((resolve) => {
      timer = setTimeout(() => resolve('hung'), 40_000);
      child.on('close', resolve);
    });
    assert.notEqual(status, 'hung', `a read did not return with the daemon stopped; ${stderr}`);
    assert.equal(status, 0, stderr);
    assert.equal(lines.length, 1, stderr);
    return lines[0];
  } finally {
    clearTimeout(timer);
    // The daemon and the server first (children of the namespace's node),
    // then the namespace's own process.
    for (const pid of pids.slice(1).concat(pids[0])) killHard(pid);
    // The mount went with the namespace; its empty directory remains.
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// What each reader gives for the mount while the daemon answers and after
// it stopped: the counters' record marks it "timeout", an exposition writes
// its device error and no size, getDiskInfo() lists it as a mount whose
// statvfs failed and leaves it out of the sum.
const READERS = {
  readCounters: (type) => ({
    answering: { fsType: type, error: null, size: 10 * GiB },
    stopped: { fsType: type, error: 'timeout', size: null },
  }),
  metrics: () => ({ answering: { error: 0, size: 10 * GiB }, stopped: { error: 1, size: null } }),
  scrape: () => ({ answering: { error: 0, size: 10 * GiB }, stopped: { error: 1, size: null } }),
  getDiskInfo: () => ({ answering: { totalSpace: 10, freeSpace: 4, usedSpace: 6 }, stopped: { totalSpace: 0, freeSpace: 0, usedSpace: 0 } }),
};

for (const type of ['fuse', 'fuse.sshfs', 'fuse.mystery']) {
  for (const [reader, expected] of Object.entries(READERS)) {
    test(`${reader} returns when the daemon of a ${type} mount stops answering`, { skip, timeout: 60_000 }, async (t) => {
      assert.ok(fs.existsSync(DAEMON), `${DAEMON} is built by npm run build:dev`);
      const out = await inNamespace(type, reader);
      if (out.skip) return t.skip(out.skip);
      assert.equal(out.failed, undefined, out.failed);
      const { answering, stopped } = expected(type);
      if (reader === 'getDiskInfo') {
        const { sum, ...disk } = out.answering;
        assert.deepEqual(disk, answering);
        // The stopped mount adds nothing to the totals.
        for (const reading of [out.stopped, out.stillStopped]) {
          const { sum: stoppedSum, ...stoppedDisk } = reading;
          assert.deepEqual(stoppedDisk, stopped);
          assert.equal(stoppedSum, sum - 10);
        }
        return;
      }
      assert.deepEqual(out.answering, answering);
      assert.deepEqual(out.stopped, stopped);
      assert.deepEqual(out.stillStopped, stopped);
    });
  }
}

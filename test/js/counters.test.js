'use strict';

// The counters module loaded in this Node.js, checked against sources read
// here on our own: /proc and /sys from JavaScript, Node's os module and
// process figures, fs.statfsSync.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { readCounters } = require('../../lib/counters/index.js');
const { locate } = require('../../lib/loader/binary.js');
const { exportedSymbols, dynamicSection } = require('./elf.js');
const { unlessEmulated, EMULATOR_PROC_SELF } = require('./helpers.js');
const { parseExposition } = require('./exposition.js');

const ENTRY = path.resolve(__dirname, '../../lib/counters/index.js');
const GROUPS = [
  'cpu', 'memory', 'cgroup', 'filesystems', 'disks', 'network', 'host', 'process',
  'vmstat', 'netstat', 'sockstat', 'filefd', 'entropy', 'conntrack', 'softnet', 'udp_queues', 'arp', 'pressure',
];
const HZ = 100;

const read = (file) => fs.readFileSync(file, 'utf8');
const decode = (text) => text.replace(/\\(040|011|012|134)/g, (_, code) => String.fromCharCode(parseInt(code, 8)));

// A figure read before and after the call that gives it lies between them.
function between(value, before, after, what) {
  assert.ok(value >= before && value <= after, `${what}: ${value} not within [${before}, ${after}]`);
}

// Runs `script` in a Node.js of its own, the counters module at `counters`.
function nodeScript(script, options = {}) {
  return spawnSync(process.execPath, ['-e', `const { readCounters } = require(${JSON.stringify(ENTRY)});\n${script}`], {
    encoding: 'utf8',
    ...options,
  });
}

test('the module: one function under both loaders, one exported symbol, never unloaded', async (t) => {
  const esm = await import('system_info_node/counters');
  assert.equal(esm.readCounters, readCounters);
  assert.deepEqual(Object.keys(require('system_info_node/counters')), ['readCounters']);
  assert.equal(readCounters.name, 'readCounters');
  // The nine keep their own module.
  assert.equal(Object.keys(require('../../index.js')).length, 9);
  const file = locate('system_info_counters');
  assert.match(path.basename(file), /^system_info_counters\b/);
  const names = exportedSymbols(file);
  if (names === null) return t.skip('nm is not installed');
  assert.deepEqual(names, ['napi_register_module_v1']);
  const dynamic = dynamicSection(file);
  assert.match(dynamic.flags1, /\bNOW\b/);
  assert.match(dynamic.flags1, /\bNODELETE\b/);
});

test('the tape: every kind of value read off as its layout says, and a tape that does not fit refused', () => {
  const { decoder } = require('../../lib/counters/tape.js');
  const NaN_ = Number.NaN;
  const layout = {
    record: [
      ['count', 'number'],
      ['up', 'boolean'],
      ['name', 'string'],
      ['speed', { optional: 'number' }],
      ['carrier', { optional: 'boolean' }],
      ['address', { optional: 'string' }],
      ['limit', { optional: 'number' }],
      ['list', { list: { record: [['a', 'number'], ['b', { optional: 'number' }]] } }],
      ['group', { optional: { optional: { record: [['path', 'string']] } } }],
      ['other', { optional: { record: [['x', 'number']] } }],
      ['memory', { optional: 'entries' }],
    ],
  };
  const read = decoder(layout);
  const cases = [
    {
      what: 'every optional present',
      tape: [[3, 1, 1e9, 0, Infinity, 2, 1, 2, 3, 4, 1, 1, 1, 5, 1, 2, 7, 0], ['eth0', '00:11', '/a', 'MemTotal', '__proto__']],
      want: {
        count: 3, up: true, name: 'eth0', speed: 1e9, carrier: false, address: '00:11', limit: Infinity,
        list: [{ a: 1, b: 2 }, { a: 3, b: 4 }], group: { path: '/a' }, other: { x: 5 },
        memory: JSON.parse('{"MemTotal":7,"__proto__":0}'),
      },
    },
    {
      what: 'every optional absent, the group found null',
      tape: [[0, 0, NaN_, NaN_, NaN_, 1, 9, NaN_, 1, 0, 0, 0], ['lo', null]],
      want: { count: 0, up: false, name: 'lo', list: [{ a: 9 }], group: null },
    },
  ];
  for (const { what, tape, want } of cases) {
    const got = read([Float64Array.from(tape[0]), tape[1]]);
    assert.deepStrictEqual(got, want, what);
    assert.deepEqual(Object.keys(got), Object.keys(want), what);
    if (got.memory) assert.deepEqual(Object.keys(got.memory), ['MemTotal', '__proto__'], what);
    if (got.memory) assert.equal(Object.getPrototypeOf(got.memory), Object.prototype, what);
  }
  // One number short, one too many, a text too many.
  const good = cases[1].tape;
  for (const tape of [[good[0].slice(0, -1), good[1]], [[...good[0], 0], good[1]], [good[0], [...good[1], 'x']]]) {
    assert.throws(() => read([Float64Array.from(tape[0]), tape[1]]), /counters tape does not fit its layout/);
  }
  for (const unknown of ['integer', 'toString']) {
    assert.throws(() => decoder({ record: [['x', unknown]] }), new RegExp(`unknown type ${unknown}`));
  }
});

test('groups: every one but the process table by default, in record order, and errors for the rest', () => {
  // After the groups, the failures and the seconds each group took.
  assert.deepEqual(Object.keys(readCounters()), [...GROUPS, 'failures', 'durations']);
  const some = readCounters(['processes', 'host', 'cpu']);
  assert.deepEqual(Object.keys(some), ['cpu', 'host', 'processes', 'failures', 'durations']);
  assert.deepEqual(Object.keys(some.durations), ['cpu', 'host', 'processes']);
  for (const seconds of Object.values(some.durations)) assert.ok(seconds >= 0 && seconds < 60, String(seconds));
  assert.deepEqual(some.failures, []);
  assert.deepEqual(readCounters([]), { failures: [], durations: {} });
  const valid =
    'cpu, memory, cgroup, filesystems, disks, network, host, process, processes, vmstat, netstat, sockstat, filefd, entropy, conntrack, softnet, udp_queues, arp, pressure';
  assert.throws(() => readCounters(['cpu', 'disk']), {
    name: 'TypeError',
    code: 'ERR_INVALID_ARG_VALUE',
    message: `readCounters: "disk" is not a group; the groups are ${valid}`,
  });
  assert.throws(() => readCounters('cpu'), { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE' });
  assert.throws(() => readCounters(undefined, { filesystemTimeout: -5 }), { name: 'RangeError', code: 'ERR_OUT_OF_RANGE' });
  assert.throws(() => readCounters(undefined, 7), { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE' });
});

function statLines() {
  const lines = new Map();
  for (const line of read('/proc/stat').split('\n')) {
    const [key, ...rest] = line.trim().split(/\s+/);
    if (key) lines.set(key, rest.map(Number));
  }
  return lines;
}

test('cpu: /proc/stat in seconds, the boot time, the load', () => {
  const before = statLines();
  const loadBefore = os.loadavg();
  const { cpu } = readCounters(['cpu']);
  const after = statLines();
  const loadAfter = os.loadavg();
  const processors = [...before.keys()].filter((k) => /^cpu\d+$/.test(k));
  assert.deepEqual(cpu.cpus.map((c) => `cpu${c.cpu}`), processors);
  const modes = ['user', 'nice', 'system', 'idle', 'iowait', 'irq', 'softirq', 'steal', 'guest', 'guestNice'];
  for (const c of cpu.cpus) {
    assert.deepEqual(Object.keys(c), ['cpu', ...modes]);
    modes.forEach((mode, i) => {
      const name = `cpu${c.cpu}`;
      between(c[mode], before.get(name)[i] / HZ, after.get(name)[i] / HZ, `${name} ${mode}`);
    });
  }
  assert.equal(cpu.bootTime, before.get('btime')[0]);
  between(cpu.contextSwitches, before.get('ctxt')[0], after.get('ctxt')[0], 'ctxt');
  between(cpu.forks, before.get('processes')[0], after.get('processes')[0], 'processes');
  between(cpu.interrupts, before.get('intr')[0], after.get('intr')[0], 'intr');
  assert.equal(typeof cpu.procsRunning, 'number');
  for (const [i, key] of ['load1', 'load5', 'load15'].entries()) {
    // /proc/loadavg has two decimals; os.loadavg() the kernel's exact figure.
    assert.ok([loadBefore[i], loadAfter[i]].some((v) => Math.abs(v - cpu[key]) <= 0.005), `${key} ${cpu[key]}`);
  }
});

test('memory: every line of /proc/meminfo in order, kB in bytes', () => {
  const { memory } = readCounters(['memory']);
  const lines = read('/proc/meminfo').trim().split('\n').map((l) => /^([^:]+):\s+(\d+)( kB)?/.exec(l));
  assert.deepEqual(Object.keys(memory), lines.map((m) => m[1]));
  assert.equal(memory.MemTotal, os.totalmem());
  for (const m of lines) {
    if (m[1] === 'MemTotal' || m[1].startsWith('HugePages_') || m[1] === 'Hugepagesize') {
      assert.equal(memory[m[1]], Number(m[2]) * (m[3] ? 1024 : 1), m[1]);
    }
  }
});

test('host: uname, the uptime and the clock', () => {
  const uptimeBefore = Number(read('/proc/uptime').split(' ')[0]);
  const timeBefore = Date.now() / 1000;
  const { host } = readCounters(['host']);
  const timeAfter = Date.now() / 1000;
  const uptimeAfter = Number(read('/proc/uptime').split(' ')[0]);
  assert.equal(host.sysname, os.type());
  assert.equal(host.nodename, os.hostname());
  assert.equal(host.release, os.release());
  assert.equal(host.version, os.version());
  assert.equal(host.machine, os.machine());
  between(host.uptimeSeconds, uptimeBefore, uptimeAfter, 'uptime');
  between(host.time, timeBefore - 0.001, timeAfter + 0.001, 'time');
});

test('process: the calling process as /proc/self and Node.js see it', unlessEmulated(EMULATOR_PROC_SELF), () => {
  const usageBefore = process.cpuUsage();
  const rssBefore = process.memoryUsage().rss;
  const ioBefore = read('/proc/self/io');
  const { process: p } = readCounters(['process']);
  const usageAfter = process.cpuUsage();
  const rssAfter = process.memoryUsage().rss;
  const stat = read('/proc/self/stat');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' '); // fields[0] is (3) state
  const btime = statLines().get('btime')[0];
  assert.equal(p.pid, process.pid);
  // Ticks of 10 ms, counted down from the microseconds Node.js reports.
  between(p.cpuUserSeconds, usageBefore.user / 1e6 - 0.01, usageAfter.user / 1e6, 'user');
  between(p.cpuSystemSeconds, usageBefore.system / 1e6 - 0.01, usageAfter.system / 1e6, 'system');
  between(p.residentBytes, Math.min(rssBefore, rssAfter) * 0.9, Math.max(rssBefore, rssAfter) * 1.1, 'rss');
  assert.equal(p.startTime, btime + Number(fields[22 - 3]) / HZ);
  assert.ok(p.virtualBytes >= p.residentBytes);
  // VmData moves with the heap; between two readings of it.
  const vmData = () => Number(/^VmData:\s+(\d+) kB/m.exec(read('/proc/self/status'))[1]) * 1024;
  assert.ok(p.dataBytes > 0 && p.dataBytes < p.virtualBytes, `dataBytes ${p.dataBytes}`);
  assert.ok(Math.abs(p.dataBytes - vmData()) < 64 << 20, `dataBytes ${p.dataBytes}, VmData ${vmData()}`);
  assert.equal(p.threads, fs.readdirSync('/proc/self/task').length);
  // The add-on leaves out the descriptor it lists through; readdirSync
  // counts its own.
  assert.equal(p.openFds, fs.readdirSync('/proc/self/fd').length - 1);
  const soft = /^Max open files\s+(\S+)/m.exec(read('/proc/self/limits'))[1];
  assert.equal(p.maxFds, soft === 'unlimited' ? Infinity : Number(soft));
  const readBytes = Number(/^read_bytes: (\d+)/m.exec(ioBefore)[1]);
  assert.ok(p.readBytes >= readBytes);
});

test('process: the open descriptors are those of the process, read with every group, every time', unlessEmulated(EMULATOR_PROC_SELF), () => {
  // The other groups are read on reader threads while this process is
  // read; their files are the call's own, not the process's.
  const listed = () => fs.readdirSync('/proc/self/fd').length - 1;
  const wrong = [];
  for (let i = 0; i < 300; i++) {
    const before = listed();
    const { process: p } = readCounters(GROUPS);
    const after = listed();
    if (p.openFds !== before || before !== after) wrong.push(`${before} ${p.openFds} ${after}`);
  }
  assert.deepEqual(wrong, [], 'listed before, counted, listed after');
});

test('processes: the process table holds this process and its parent', unlessEmulated(EMULATOR_PROC_SELF), () => {
  const { processes } = readCounters(['processes']);
  const own = processes.find((e) => e.pid === process.pid);
  assert.deepEqual(Object.keys(own), ['pid', 'ppid', 'name', 'state', 'cpuUserSeconds', 'cpuSystemSeconds', 'residentBytes', 'threads', 'startTime']);
  assert.equal(own.ppid, process.ppid);
  assert.equal(own.name, read('/proc/self/comm').trim());
  assert.equal(own.state, 'R');
  assert.equal(own.startTime, readCounters(['process']).process.startTime);
  const listed = fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number);
  // Processes start and end meanwhile: most of them are in both lists.
  const common = processes.filter((e) => listed.includes(e.pid)).length;
  assert.ok(common >= listed.length * 0.9, `${common} of ${listed.length}`);
  assert.ok(processes.some((e) => e.pid === 1));
});

test('disks and network: /proc/diskstats and /proc/net/dev line by line', () => {
  const disksBefore = read('/proc/diskstats');
  const netBefore = read('/proc/net/dev');
  const { disks, network } = readCounters(['disks', 'network']);
  const disksAfter = read('/proc/diskstats');
  const netAfter = read('/proc/net/dev');
  const diskRows = (text) => new Map(text.trim().split('\n').map((l) => l.trim().split(/\s+/)).map((f) => [f[2], f.map(Number)]));
  const [db, da] = [diskRows(disksBefore), diskRows(disksAfter)];
  assert.deepEqual(disks.map((d) => d.device), [...db.keys()]);
  for (const d of disks) {
    assert.equal(d.major, db.get(d.device)[0]);
    between(d.readBytes, db.get(d.device)[5] * 512, da.get(d.device)[5] * 512, `${d.device} read`);
    between(d.ioSeconds, db.get(d.device)[12] / 1000, da.get(d.device)[12] / 1000, `${d.device} io`);
    assert.equal('flushesCompleted' in d, db.get(d.device).length >= 20, d.device);
    // udev's record of the device, where it keeps one.
    let record = '';
    try {
      record = read(`/run/udev/data/b${d.major}:${d.minor}`);
    } catch {}
    assert.equal(d.model, /^E:ID_MODEL=(.+)$/m.exec(record)?.[1], `${d.device} model`);
    assert.equal(d.serial, /^E:ID_SERIAL_SHORT=(.+)$/m.exec(record)?.[1], `${d.device} serial`);
  }
  const netRows = (text) => new Map(text.split('\n').slice(2).filter(Boolean).map((l) => {
    const [name, rest] = l.split(':');
    return [name.trim(), rest.trim().split(/\s+/).map(Number)];
  }));
  const [nb, na] = [netRows(netBefore), netRows(netAfter)];
  assert.deepEqual(network.map((n) => n.device), [...nb.keys()]);
  for (const n of network) {
    between(n.receiveBytes, nb.get(n.device)[0], na.get(n.device)[0], `${n.device} rx`);
    between(n.transmitPackets, nb.get(n.device)[9], na.get(n.device)[9], `${n.device} tx packets`);
    const sys = `/sys/class/net/${n.device}`;
    assert.equal(n.mtu, Number(read(`${sys}/mtu`)));
    assert.equal(n.operState, read(`${sys}/operstate`).trim());
    assert.equal(n.up, n.operState === 'up');
    assert.equal(n.address, read(`${sys}/address`).trim());
  }
});

test('filesystems: every line of the mount table, decoded, with statvfs figures', () => {
  const { filesystems } = readCounters(['filesystems']);
  const lines = read('/proc/self/mounts').trim().split('\n').map((l) => l.split(' '));
  assert.deepEqual(
    filesystems.map((f) => [f.device, f.mountPoint, f.fsType, f.readOnly]),
    lines.map((f) => [decode(f[0]), decode(f[1]), f[2], f[3].split(',').includes('ro')]),
  );
  const root = filesystems.find((f) => f.mountPoint === '/');
  const s = fs.statfsSync('/');
  assert.equal(root.sizeBytes, s.blocks * s.bsize);
  assert.equal(root.files, s.files);
  assert.ok(root.availableBytes <= root.freeBytes && root.freeBytes <= root.sizeBytes);
});

test('cgroup: the group /proc/self/cgroup names', (t) => {
  const { cgroup } = readCounters(['cgroup']);
  const lines = read('/proc/self/cgroup').trim().split('\n').map((l) => l.split(':'));
  if (cgroup === null) return t.skip('no control-group hierarchy is mounted here');
  const v1 = lines.filter(([id, controllers]) => id !== '0' && /\b(cpu|cpuacct|memory|pids)\b/.test(controllers));
  assert.equal(cgroup.version, v1.length > 0 ? 1 : 2);
  const paths = (v1.length > 0 ? v1 : lines.filter(([id]) => id === '0')).map((l) => l.slice(2).join(':'));
  assert.ok(paths.includes(cgroup.path), cgroup.path);
});

test('in a private mount namespace, mount points with a quote, a backslash and a line feed come back exactly', (t) => {
  if (process.getuid() !== 0) return t.skip('needs root for a private mount namespace');
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'counters-mounts-'));
  const names = ['say "cheese"', 'back\\slash', 'line\nfeed', 'tab\tand blank'].map((n) => path.join(base, n));
  for (const name of names) fs.mkdirSync(name);
  const script = 'console.log(JSON.stringify(readCounters(["filesystems"]).filesystems))';
  const run = spawnSync(
    'unshare',
    ['--mount', '--propagation', 'private', '--', 'sh', '-c',
      'node="$1"; script="$2"; shift 2; for d in "$@"; do mount -t ramfs -o ro "none x" "$d" || exit 9; done; exec "$node" -e "$script"',
      'sh', process.execPath, `const { readCounters } = require(${JSON.stringify(ENTRY)}); ${script}`, ...names],
    { encoding: 'utf8' },
  );
  fs.rmSync(base, { recursive: true, force: true });
  if (run.error || run.status !== 0) return t.skip(`no mount namespace here: ${run.error ?? run.stderr.trim()}`);
  const filesystems = JSON.parse(run.stdout);
  for (const name of names) {
    const found = filesystems.filter((f) => f.mountPoint === name);
    assert.equal(found.length, 1, JSON.stringify(name));
    assert.equal(found[0].device, 'none x');
    assert.equal(found[0].fsType, 'ramfs');
    assert.equal(found[0].readOnly, true);
    assert.equal(found[0].sizeBytes, 0);
    assert.equal(found[0].error, undefined);
  }
});

// A control group made for the test, with a memory and a CPU limit, for
// the version the machine mounts; null when it cannot be made.
function makeGroup(name) {
  const v2 = fs.existsSync('/sys/fs/cgroup/cgroup.controllers');
  const dirs = v2 ? [`/sys/fs/cgroup/${name}`] : [`/sys/fs/cgroup/memory/${name}`, `/sys/fs/cgroup/cpu/${name}`];
  try {
    if (v2) fs.writeFileSync('/sys/fs/cgroup/cgroup.subtree_control', '+memory +cpu');
    for (const dir of dirs) fs.mkdirSync(dir);
    if (v2) {
      fs.writeFileSync(`${dirs[0]}/memory.max`, String(256 << 20));
      fs.writeFileSync(`${dirs[0]}/cpu.max`, '50000 100000');
    } else {
      fs.writeFileSync(`${dirs[0]}/memory.limit_in_bytes`, String(256 << 20));
      fs.writeFileSync(`${dirs[1]}/cpu.cfs_period_us`, '100000');
      fs.writeFileSync(`${dirs[1]}/cpu.cfs_quota_us`, '50000');
    }
  } catch (error) {
    for (const dir of dirs) {
      try {
        fs.rmdirSync(dir);
      } catch {
        // never made
      }
    }
    return { error };
  }
  return { version: v2 ? 2 : 1, dirs };
}

test('a child moved into a group made here reads that group\'s limits, and its exposition carries them', (t) => {
  if (process.getuid() !== 0) return t.skip('needs root to make a control group');
  const name = `counters-test-${process.pid}`;
  const group = makeGroup(name);
  if (group.error) return t.skip(`cannot make a control group: ${group.error.message}`);
  try {
    const procs = group.dirs.map((d) => `${d}/cgroup.procs`);
    const run = spawnSync(
      'sh',
      ['-c', 'node="$1"; script="$2"; shift 2; for f in "$@"; do echo $$ > "$f" || exit 9; done; exec "$node" -e "$script"',
        'sh', process.execPath,
        `const { readCounters } = require(${JSON.stringify(ENTRY)});
         const { render } = require(${JSON.stringify(path.resolve(__dirname, '../../lib/exporters/prometheus/index.js'))});
         const record = readCounters(['cgroup']);
         console.log(JSON.stringify({ cgroup: record.cgroup, text: render(record) }))`,
        ...procs],
      { encoding: 'utf8' },
    );
    assert.equal(run.status, 0, run.stderr);
    const { cgroup, text } = JSON.parse(run.stdout);
    assert.equal(cgroup.version, group.version);
    assert.equal(cgroup.path, `/${name}`);
    assert.equal(cgroup.memoryMaxBytes, 256 << 20);
    assert.equal(cgroup.cpuQuotaMicroseconds, 50000);
    assert.equal(cgroup.cpuPeriodMicroseconds, 100000);
    assert.ok(cgroup.memoryUsageBytes > 0 && cgroup.memoryUsageBytes < 256 << 20);
    // Under cAdvisor's names, labelled with the group.
    const { series } = parseExposition(text);
    const id = `{id="/${name}"}`;
    assert.equal(series.get(`container_spec_memory_limit_bytes${id}`), 256 << 20);
    assert.equal(series.get(`container_spec_cpu_quota${id}`), 50000);
    assert.equal(series.get(`container_spec_cpu_period${id}`), 100000);
    assert.equal(series.get(`container_memory_usage_bytes${id}`), cgroup.memoryUsageBytes);
  } finally {
    // The child has exited; its group is empty and can go.
    for (const dir of group.dirs) fs.rmdirSync(dir);
  }
});

test('no call starts a process', unlessEmulated('the script that starts the emulator for arm64 programs execs it, an execve the trace sees'), (t) => {
  const trace = path.join(os.tmpdir(), `counters-trace-${process.pid}`);
  const run = spawnSync('strace', ['-f', '-qq', '-e', 'trace=process', '-o', trace, process.execPath, '-e',
    `const { readCounters } = require(${JSON.stringify(ENTRY)});
     const all = ${JSON.stringify([...GROUPS, 'processes'])};
     for (let i = 0; i < 20; i++) readCounters(all);`], { encoding: 'utf8' });
  if (run.error?.code === 'ENOENT') return t.skip('strace is not installed');
  if (run.status !== 0) return t.skip(`strace cannot trace here: ${run.stderr.trim()}`);
  const lines = read(trace).split('\n');
  fs.rmSync(trace, { force: true });
  const execs = lines.filter((l) => /\bexecve\(/.test(l));
  const forks = lines.filter((l) => /\b(fork|vfork|clone3?)\(/.test(l) && !l.includes('CLONE_THREAD'));
  assert.equal(execs.length, 1, execs.join('\n'));
  assert.deepEqual(forks, []);
});

test('worker threads load the module each and read the same record shape', async () => {
  const { Worker } = require('node:worker_threads');
  const source = `
    const { parentPort, workerData } = require('node:worker_threads');
    const { readCounters } = require(workerData);
    const c = readCounters(['host', 'disks', 'filesystems']);
    parentPort.postMessage({ keys: Object.keys(c), nodename: c.host.nodename, disks: c.disks.map((d) => d.device), mounts: c.filesystems.length });`;
  const replies = await Promise.all(Array.from({ length: 6 }, () => new Promise((resolve, reject) => {
    const w = new Worker(source, { eval: true, workerData: ENTRY });
    w.once('message', resolve);
    w.once('error', reject);
  })));
  const own = readCounters(['host', 'disks', 'filesystems']);
  for (const reply of replies) {
    assert.deepEqual(reply.keys, ['filesystems', 'disks', 'host', 'failures', 'durations']);
    assert.equal(reply.nodename, own.host.nodename);
    assert.deepEqual(reply.disks, own.disks.map((d) => d.device));
    assert.equal(reply.mounts, own.filesystems.length);
  }
});

// A FUSE mount of type fuse.sshfs whose daemon never answers: this process
// holds /dev/fuse and replies to nothing, so a statvfs of it blocks until
// the descriptor is closed. All in a private mount namespace.
const HANGING_MOUNT_CHILD = `
  const fs = require('node:fs');
  const { spawnSync } = require('node:child_process');
  const dir = process.argv[1];
  const fd = fs.openSync('/dev/fuse', 'r+');
  const mount = spawnSync('mount', ['-t', 'fuse.sshfs', '-o', 'fd=3,rootmode=40000,user_id=0,group_id=0', 'gone:/export', dir],
    { stdio: ['ignore', 'ignore', 'pipe', fd] });
  if (mount.status !== 0) { console.log(JSON.stringify({ skip: String(mount.stderr).trim() })); process.exit(0); }
  const read = (timeout) => readCounters(['filesystems'], { filesystemTimeout: timeout }).filesystems;
  const first = read(100);
  // Still hanging: answered at once, however long the deadline (a new
  // question would keep this call for 24 days).
  const second = read(2147483647);
  fs.closeSync(fd);
  // The daemon gone, the first question returns and the mount is asked again.
  let third;
  for (let i = 0; i < 500; i++) {
    third = read(100);
    if (third.find((f) => f.mountPoint === dir).error !== 'timeout') break;
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10);
  }
  console.log(JSON.stringify({ first, second, third }));
`;

test('a network file system that does not answer is marked "timeout", not asked again until it returns', (t) => {
  if (process.getuid() !== 0) return t.skip('needs root for a private mount namespace and a FUSE mount');
  if (!fs.existsSync('/dev/fuse')) return t.skip('no /dev/fuse');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'counters-fuse-'));
  const run = spawnSync('unshare', ['--mount', '--propagation', 'private', '--', process.execPath, '-e',
    `const { readCounters } = require(${JSON.stringify(ENTRY)});\n${HANGING_MOUNT_CHILD}`, dir], { encoding: 'utf8', timeout: 60_000 });
  fs.rmdirSync(dir);
  if (run.error || run.status !== 0) return t.skip(`no mount namespace here: ${run.error ?? run.stderr.trim()}`);
  const out = JSON.parse(run.stdout);
  if (out.skip) return t.skip(`cannot mount FUSE here: ${out.skip}`);
  const of = (list) => list.find((f) => f.mountPoint === dir);
  const expected = { device: 'gone:/export', mountPoint: dir, fsType: 'fuse.sshfs', readOnly: false };
  assert.deepEqual(of(out.first), { ...expected, error: 'timeout' });
  assert.deepEqual(of(out.second), { ...expected, error: 'timeout' });
  assert.deepEqual(of(out.third), { ...expected, error: 'ENOTCONN' });
  // The other mounts are reported all the same.
  for (const list of [out.first, out.second]) assert.ok(of(list) && list.find((f) => f.mountPoint === '/').sizeBytes > 0);
});

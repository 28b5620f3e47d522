'use strict';

// Test support for the exporters: a counters record whose every figure is a
// different number (so a figure written under the wrong name shows), a
// reader of the Prometheus text format strict enough to refuse what
// Prometheus refuses, and where Debian's Prometheus binaries were unpacked.

const fs = require('node:fs');
const path = require('node:path');

// Every figure distinct: figures of the n-th entry of a list start at n×1000.
function cpuSeconds(cpu) {
  const base = 100 * (cpu + 1);
  return {
    cpu,
    user: base + 0.01,
    nice: base + 0.02,
    system: base + 0.03,
    idle: base + 0.04,
    iowait: base + 0.05,
    irq: base + 0.06,
    softirq: base + 0.07,
    steal: base + 0.08,
    guest: base + 0.09,
    guestNice: base + 0.1,
  };
}

function disk(device, n) {
  const b = n * 1000;
  return {
    device,
    major: 8,
    minor: n * 16,
    readsCompleted: b + 1,
    readsMerged: b + 2,
    readBytes: (b + 3) * 512,
    readSeconds: b + 4.5,
    writesCompleted: b + 5,
    writesMerged: b + 6,
    writtenBytes: (b + 7) * 512,
    writeSeconds: b + 8.5,
    ioInProgress: b + 9,
    ioSeconds: b + 10.5,
    ioWeightedSeconds: b + 11.5,
    discardsCompleted: b + 12,
    discardsMerged: b + 13,
    discardedBytes: (b + 14) * 512,
    discardSeconds: b + 15.5,
    flushesCompleted: b + 16,
    flushSeconds: b + 17.5,
  };
}

function mount(mountPoint, fsType, device, n, extra = {}) {
  const b = n * 1_000_000;
  return {
    device,
    mountPoint,
    fsType,
    readOnly: n % 2 === 1,
    sizeBytes: b + 4096 * 1000,
    freeBytes: b + 4096 * 600,
    availableBytes: b + 4096 * 500,
    files: b + 1000,
    filesFree: b + 900,
    ...extra,
  };
}

function iface(device, n, extra = {}) {
  const b = n * 1000;
  return {
    device,
    up: true,
    operState: 'up',
    carrier: true,
    mtu: 1500 + n,
    speedBytes: 125_000_000 * n,
    address: `02:00:00:00:00:0${n}`,
    receiveBytes: b + 1,
    receivePackets: b + 2,
    receiveErrors: b + 3,
    receiveDropped: b + 4,
    receiveFifo: b + 5,
    receiveFrame: b + 6,
    receiveCompressed: b + 7,
    receiveMulticast: b + 8,
    transmitBytes: b + 9,
    transmitPackets: b + 10,
    transmitErrors: b + 11,
    transmitDropped: b + 12,
    transmitFifo: b + 13,
    transmitCollisions: b + 14,
    transmitCarrier: b + 15,
    transmitCompressed: b + 16,
    ...extra,
  };
}

function sampleRecord() {
  return {
    cpu: {
      cpus: [cpuSeconds(0), cpuSeconds(1)],
      contextSwitches: 11,
      forks: 12,
      interrupts: 13,
      procsRunning: 14,
      procsBlocked: 15,
      bootTime: 1_700_000_016,
      load1: 0.17,
      load5: 0.18,
      load15: 0.19,
    },
    memory: {
      MemTotal: 21 * 1024,
      MemFree: 22 * 1024,
      MemAvailable: 23 * 1024,
      'Active(anon)': 24 * 1024,
      SwapTotal: 25 * 1024,
      SwapFree: 26 * 1024,
      HugePages_Total: 27,
      Hugepagesize: 28 * 1024,
    },
    cgroup: {
      version: 2,
      path: '/system.slice/app.service',
      cpuUsageSeconds: 31.5,
      cpuUserSeconds: 32.5,
      cpuSystemSeconds: 33.5,
      cpuQuotaMicroseconds: 34,
      cpuPeriodMicroseconds: 35,
      cpuPeriods: 36,
      cpuThrottledPeriods: 37,
      cpuThrottledSeconds: 38.5,
      memoryUsageBytes: 39,
      memoryWorkingSetBytes: 40,
      memoryMaxBytes: 41,
      memoryHighBytes: 42,
      swapUsageBytes: 43,
      swapMaxBytes: 44,
      oomKills: 45,
      pidsCurrent: 46,
      pidsMax: 47,
    },
    filesystems: [
      mount('/', 'ext4', '/dev/vda1', 1),
      mount('/home', 'xfs', '/dev/vda2', 2),
      mount('/proc', 'proc', 'proc', 3),
      mount('/sys/fs/cgroup', 'cgroup2', 'cgroup2', 4),
      mount('/tmp', 'tmpfs', 'tmpfs', 5),
      mount('/srv/gone', 'nfs', 'server:/export', 6, {
        sizeBytes: undefined,
        freeBytes: undefined,
        availableBytes: undefined,
        files: undefined,
        filesFree: undefined,
        error: 'timeout',
      }),
    ],
    disks: [
      { ...disk('sda', 1), model: 'Samsung_SSD_860', path: 'pci-0000:00:17.0-ata-1', revision: 'RVT04B6Q', serial: 'S3Z1"N\\B', wwn: '0x5002538e' },
      disk('sda1', 2),
      { ...disk('nvme0n1', 3), model: 'WDC PC SN730' },
      disk('loop0', 4),
    ],
    network: [iface('lo', 1, { up: false, operState: 'unknown', speedBytes: undefined }), iface('eth0', 2)],
    host: {
      sysname: 'Linux',
      nodename: 'node-51',
      release: '6.1.0-52-amd64',
      version: '#1 SMP 53',
      machine: 'x86_64',
      domainname: '(none)',
      uptimeSeconds: 54.5,
      time: 1_700_000_055.5,
    },
    time: {
      seconds: 1_700_000_055.5,
      zone: 'CET',
      zoneOffsetSeconds: 3600,
      clockSources: [{ device: '0', available: ['tsc', 'hpet'], current: 'tsc' }],
    },
    process: {
      pid: 61,
      cpuUserSeconds: 62.25,
      cpuSystemSeconds: 63.5,
      residentBytes: 64,
      virtualBytes: 65,
      dataBytes: 65.5,
      threads: 66,
      openFds: 67,
      maxFds: 68,
      startTime: 1_700_000_069,
      readBytes: 70,
      writtenBytes: 71,
    },
  };
}

// A label value as the format reads it.
function unescape(text) {
  return text.replace(/\\(.)/g, (_, c) => (c === 'n' ? '\n' : c));
}

// Reads an exposition as Prometheus does, throwing on what it refuses: a
// line that is neither a comment nor a sample, a label value with a bad
// escape, a family's samples not standing together after its TYPE line, two
// TYPE lines for one family, the same series twice. Gives the families
// ({ type, help, samples: [{ labels, value }] }) and the series by their
// text (`name{label="value",...}` as written).
function parseExposition(text) {
  if (text !== '' && !text.endsWith('\n')) throw new Error('the exposition does not end with a line feed');
  const families = new Map();
  const series = new Map();
  let current = null;
  const done = new Set();
  const lines = text === '' ? [] : text.slice(0, -1).split('\n');
  for (const [i, line] of lines.entries()) {
    if (line === '') continue; // the format ignores empty lines
    const where = `line ${i + 1}: ${JSON.stringify(line)}`;
    let m = /^# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.*)$/.exec(line);
    if (m) {
      const [, kind, name, rest] = m;
      if (current !== name) {
        if (done.has(name) || families.has(name)) throw new Error(`family ${name} written in two places (${where})`);
        if (current !== null) done.add(current);
        current = name;
        families.set(name, { type: undefined, help: undefined, samples: [] });
      }
      const family = families.get(name);
      if (kind === 'TYPE') {
        if (family.type !== undefined) throw new Error(`two TYPE lines (${where})`);
        if (!/^(counter|gauge|untyped|summary|histogram)$/.test(rest)) throw new Error(`bad type (${where})`);
        family.type = rest;
      } else {
        // Escapes taken in pairs: an escaped backslash before a blank is no bad escape.
        if (rest.replace(/\\[\\n]/g, '').includes('\\')) throw new Error(`bad escape in help (${where})`);
        family.help = rest;
      }
      continue;
    }
    m = /^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(?:[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\[\\"n])*",?)*\})? (\S+)$/.exec(line);
    if (!m) throw new Error(`not a sample (${where})`);
    const [, name, labelText = '', valueText] = m;
    const histogram = /^(histogram|summary)$/.test(families.get(current)?.type) && [`${current}_bucket`, `${current}_sum`, `${current}_count`].includes(name);
    if (name !== current && !histogram) throw new Error(`sample outside its family (${where})`);
    // Go's ParseFloat: the infinities and NaN in any case.
    if (!/^([+-]?(\d+\.?\d*([eE][+-]?\d+)?|\.\d+([eE][+-]?\d+)?)|[+-]?inf(inity)?|nan)$/i.test(valueText)) {
      throw new Error(`bad value (${where})`);
    }
    const labels = {};
    for (const [, key, value] of labelText.matchAll(/([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)"/g)) {
      if (key in labels) throw new Error(`label ${key} twice (${where})`);
      labels[key] = unescape(value);
    }
    const key = `${name}${labelText}`;
    if (series.has(key)) throw new Error(`series written twice (${where})`);
    const value = /inf/i.test(valueText) ? (valueText.startsWith('-') ? -Infinity : Infinity) : Number(valueText);
    series.set(key, value);
    families.get(current).samples.push({ labels, value });
  }
  return { families, series };
}

// Debian's packages of the peers the tests run (prometheus, promtool and
// prometheus-node-exporter; victoria-metrics), unpacked (never installed:
// no service starts) into a scratch folder outside the package, as .ci/run
// does: the first test file that asks fetches them with `apt-get download`
// and unpacks them with `dpkg -x`, once for every test file, while the
// others wait on its lock. Null when they cannot be had, with the reason,
// naming what enables them, in the set's missing().
// The longest a test file waits for another's fetch, and the longest a fetch takes.
const FETCH_LIMIT_MS = 300_000;

const PEERS = {
  prometheus: {
    packages: ['prometheus', 'prometheus-node-exporter'],
    binaries: { prometheus: 'prometheus', promtool: 'promtool', nodeExporter: 'prometheus-node-exporter' },
    env: 'SYSTEM_INFO_PROMETHEUS',
    folder: 'system-info-prometheus',
  },
  victoriaMetrics: {
    packages: ['victoria-metrics'],
    binaries: { victoriaMetrics: 'victoria-metrics' },
    env: 'SYSTEM_INFO_VICTORIA_METRICS',
    folder: 'system-info-victoria-metrics',
  },
};
const missing = {};

function binariesIn(peer, root) {
  const all = Object.fromEntries(Object.entries(peer.binaries).map(([key, name]) => [key, path.join(root, 'usr', 'bin', name)]));
  return Object.values(all).every((file) => fs.existsSync(file)) ? all : null;
}

const binaryList = (peer) => Object.values(peer.binaries).map((b) => `usr/bin/${b}`).join(', ');

const sleep = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch (err) {
    return err.code === 'EPERM';
  }
};

// Fetches and unpacks the packages into `root`: into a folder of its own,
// renamed to `root` when whole, so that no reader sees half of it. The
// reason when it cannot.
function fetchInto(peer, root) {
  const { spawnSync } = require('node:child_process');
  const names = peer.packages.join(' and ');
  const staging = fs.mkdtempSync(`${root}.unpacking-`);
  try {
    const debs = path.join(staging, 'debs');
    fs.mkdirSync(debs);
    const download = spawnSync('apt-get', ['download', '-qq', ...peer.packages], { cwd: debs, encoding: 'utf8', timeout: FETCH_LIMIT_MS });
    if (download.error?.code === 'ENOENT') {
      return `this machine has no apt-get to fetch Debian's ${names}; set ${peer.env} to a folder holding their usr/bin to run these tests`;
    }
    if (download.status !== 0) {
      const why = (download.error?.message ?? download.stderr).trim().split('\n').pop();
      return `\`apt-get download ${peer.packages.join(' ')}\` failed (${why}); \`apt-get update\` enables these tests`;
    }
    for (const deb of fs.readdirSync(debs)) {
      const unpack = spawnSync('dpkg', ['-x', path.join(debs, deb), staging], { encoding: 'utf8', timeout: FETCH_LIMIT_MS });
      if (unpack.status !== 0) return `\`dpkg -x ${deb}\` failed: ${(unpack.error?.message ?? unpack.stderr).trim()}`;
    }
    if (!binariesIn(peer, staging)) return `Debian's ${names} hold no ${binaryList(peer)}`;
    try {
      fs.renameSync(staging, root);
    } catch (err) {
      // Unpacked by someone else meanwhile (.ci/run, say): theirs serves.
      if (!binariesIn(peer, root)) throw err;
    }
    return null;
  } finally {
    fs.rmSync(staging, { recursive: true, force: true });
  }
}

function peerBinaries(which) {
  const peer = PEERS[which];
  const names = peer.packages.join(' and ');
  const given = process.env[peer.env];
  const root = given ?? path.join(process.env.TMPDIR || '/tmp', peer.folder);
  const found = binariesIn(peer, root);
  if (found || given !== undefined) {
    missing[which] = found ? null : `${peer.env}=${given} holds no ${binaryList(peer)}`;
    return found;
  }
  // One fetch for every test file: the one that makes the lock fetches, the
  // others wait for it to go and look again. A lock whose maker has died is
  // taken over.
  const lock = `${root}.lock`;
  const until = Date.now() + FETCH_LIMIT_MS;
  for (;;) {
    try {
      fs.mkdirSync(lock);
    } catch (err) {
      if (err.code !== 'EEXIST') throw err;
      let holder = NaN;
      try {
        holder = Number(fs.readFileSync(path.join(lock, 'pid'), 'utf8'));
      } catch {}
      if (Number.isInteger(holder) && holder > 0 && !alive(holder)) fs.rmSync(lock, { recursive: true, force: true });
      else if (Date.now() > until) {
        missing[which] = `another test run holds ${lock}, fetching Debian's ${names}, past ${FETCH_LIMIT_MS / 1000} s`;
        return null;
      } else sleep(100);
      const ready = binariesIn(peer, root);
      if (ready) return ready;
      continue;
    }
    try {
      fs.writeFileSync(path.join(lock, 'pid'), String(process.pid));
      missing[which] = binariesIn(peer, root) ? null : fetchInto(peer, root);
      return binariesIn(peer, root);
    } finally {
      fs.rmSync(lock, { recursive: true, force: true });
    }
  }
}

const prometheusBinaries = () => peerBinaries('prometheus');
const victoriaMetricsBinaries = () => peerBinaries('victoriaMetrics');

// Why prometheusBinaries() (victoriaMetricsBinaries()) gave null, naming what enables the tests.
function prometheusMissing() {
  return missing.prometheus ?? "Debian's prometheus binaries are not there";
}
function victoriaMetricsMissing() {
  return missing.victoriaMetrics ?? "Debian's victoria-metrics binary is not there";
}

module.exports = { sampleRecord, parseExposition, prometheusBinaries, prometheusMissing, victoriaMetricsBinaries, victoriaMetricsMissing };

// Servers the tests start: each is stopped by its pid when the test file
// ends (test.after) and, whatever happens, when this process exits.
const started = new Set();
process.on('exit', () => {
  for (const child of started) {
    try {
      process.kill(child.pid, 'SIGKILL');
    } catch {}
  }
});

function spawnServer(command, args, options = {}) {
  const { spawn } = require('node:child_process');
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  started.add(child);
  child.output = '';
  child.stdout.on('data', (d) => (child.output += d));
  child.stderr.on('data', (d) => (child.output += d));
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  child.exited.then(() => started.delete(child));
  return child;
}

// Stops a server by its pid (SIGTERM, then SIGKILL after 5 s); resolves with
// how it ended.
async function stopServer(child) {
  if (!started.has(child)) return child.exited;
  try {
    process.kill(child.pid, 'SIGTERM');
  } catch {}
  const timer = setTimeout(() => {
    try {
      process.kill(child.pid, 'SIGKILL');
    } catch {}
  }, 5000);
  const how = await child.exited;
  clearTimeout(timer);
  return how;
}

function stopAllServers() {
  return Promise.all([...started].map(stopServer));
}

// A loopback port nothing listens on at the moment.
function freePort() {
  const net = require('node:net');
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Resolves once the server's output holds a line matching `re` (its match),
// rejects if it exits first or after `ms`.
function waitForOutput(child, re, ms = 10000) {
  return new Promise((resolve, reject) => {
    const check = () => {
      const m = re.exec(child.output);
      if (m) {
        cleanup();
        resolve(m);
      }
    };
    const onExit = () => {
      cleanup();
      reject(new Error(`exited before ${re}: ${child.output}`));
    };
    const timer = setTimeout(() => {
      cleanup();
      reject(new Error(`no ${re} within ${ms} ms: ${child.output}`));
    }, ms);
    const cleanup = () => {
      clearTimeout(timer);
      child.stdout.off('data', check);
      child.stderr.off('data', check);
      child.off('exit', onExit);
    };
    child.stdout.on('data', check);
    child.stderr.on('data', check);
    child.on('exit', onExit);
    check();
  });
}

// `system-info serve` on a free loopback port (under Node.js flags when
// given); resolves with the child and its port once it listens.
async function startServe(args = [], nodeFlags = []) {
  const path = require('node:path');
  const cli = path.join(__dirname, '..', '..', 'bin', 'system-info.js');
  const child = spawnServer(process.execPath, [...nodeFlags, cli, 'serve', '--listen', '127.0.0.1:0', ...args]);
  const [, port] = await waitForOutput(child, /metrics at http:\/\/127\.0\.0\.1:(\d+)\/metrics/);
  return { child, port: Number(port) };
}

Object.assign(module.exports, { spawnServer, stopServer, stopAllServers, freePort, waitForOutput, startServe });

// Debian's Prometheus on a free loopback port, scraping each job's target
// every second, its configuration and data in a scratch folder removed when
// it is stopped with stopPrometheus(). Resolves once it serves queries, with
// a `query(expr)` that gives the result of an instant query.
async function startPrometheus(binaries, jobs) {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'system-info-prometheus-'));
  const port = await freePort();
  const config = path.join(scratch, 'prometheus.yml');
  fs.writeFileSync(
    config,
    [
      'global: { scrape_interval: 1s, scrape_timeout: 900ms }',
      'scrape_configs:',
      // A job is its target, or { target, ...more of its configuration }.
      ...Object.entries(jobs).map(([job, target]) => {
        const { target: at, ...more } = typeof target === 'string' ? { target } : target;
        return `  - ${JSON.stringify({ job_name: job, static_configs: [{ targets: [at] }], ...more })}`;
      }),
      '',
    ].join('\n'),
  );
  const child = spawnServer(binaries.prometheus, [
    `--config.file=${config}`,
    `--storage.tsdb.path=${path.join(scratch, 'data')}`,
    `--web.listen-address=127.0.0.1:${port}`,
  ]);
  await waitForOutput(child, /Server is ready to receive web requests/, 20_000);
  const query = async (expr) => {
    const url = new URL(`http://127.0.0.1:${port}/api/v1/query`);
    url.searchParams.set('query', expr);
    const body = await (await fetch(url)).json();
    if (body.status !== 'success') throw new Error(`${expr}: ${JSON.stringify(body)}`);
    return body.data.result;
  };
  return { child, port, scratch, query };
}

async function stopPrometheus(prometheus) {
  if (!prometheus) return;
  await stopServer(prometheus.child);
  require('node:fs').rmSync(prometheus.scratch, { recursive: true, force: true });
}

// Polls until every job has been up for `scrapes` scrapes, for at most
// `ms` (Prometheus discovers its targets in about 6 s); gives the counts.
async function waitForScrapes(prometheus, jobs, scrapes, ms = 20_000) {
  const deadline = Date.now() + ms;
  let up = {};
  while (Date.now() < deadline) {
    const result = await prometheus.query('count_over_time(up[1m]) * on(job) group_left up');
    up = Object.fromEntries(result.map((r) => [r.metric.job, Number(r.value[1])]));
    if (jobs.every((job) => up[job] >= scrapes)) break;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  return up;
}

Object.assign(module.exports, { startPrometheus, stopPrometheus, waitForScrapes });

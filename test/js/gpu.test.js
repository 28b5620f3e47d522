'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const INDEX = path.resolve(__dirname, '../../index.js');
const { getGpuInfo } = require(INDEX);
const { nvmlInstalled, unlessEmulated } = require('./helpers.js');

const FAKE_LSPCI_DIR = path.resolve(__dirname, '../support/fake-lspci');
const FAKE_NVML_DIR = path.resolve(__dirname, '../../build/dev/fake-nvml');

const VGA = '00:02.0 VGA compatible controller: Example Graphics Adapter (rev 06)\n';
const BRIDGE = '00:00.0 Host bridge: Example Bridge\n\tMemory: 999M\n';

// The first display adapter of an `lspci -v` listing, read here on its
// own: the block that names "vga" or "3d controller", the third
// ':'-separated piece of its first line, and the number of the first word
// ending in M or MB on its first line mentioning memory with an upper-case M.
function firstAdapter(listing) {
  const block = listing.split('\n\n').find((b) => /vga|3d controller/.test(b.toLowerCase()));
  if (block === undefined) return null;
  const lines = block.split('\n').map((line) => line.replace(/\r$/, ''));
  const pieces = lines[0].split(':');
  const adapter = { model: pieces.length >= 3 ? pieces[2].trim() : 'Unknown GPU' };
  const memoryLine = lines.find((line) => line.toLowerCase().includes('memory') && line.includes('M'));
  const word = memoryLine?.split(/\s+/).find((w) => w.endsWith('M') || w.endsWith('MB'));
  const number = word?.replace(/[^0-9]+$/, '');
  if (number !== undefined && /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(number)) {
    adapter.memoryTotal = Math.fround(Number(number));
  }
  return adapter;
}

// Runs `fn` with the fake lspci first on PATH and the variables of `env`
// set, then puts the environment back. The add-on's child sees them: the
// process environment is the one Node.js writes to.
function withFakeLspci(env, fn) {
  const saved = { ...process.env };
  Object.assign(process.env, { PATH: `${FAKE_LSPCI_DIR}:${saved.PATH}` }, env);
  try {
    return fn();
  } finally {
    for (const key of Object.keys(process.env)) if (!(key in saved)) delete process.env[key];
    Object.assign(process.env, saved);
  }
}

test('getGpuInfo agrees with the real lspci -v of this machine', (t) => {
  if (nvmlInstalled()) return t.skip('NVML is installed here, and answers first');
  const listing = spawnSync('lspci', ['-v'], { encoding: 'utf8' });
  const got = getGpuInfo();
  if (listing.error?.code === 'ENOENT' || listing.status !== 0) {
    assert.equal(got, null);
    return;
  }
  assert.deepEqual(got, firstAdapter(listing.stdout));
});

test('the first display adapter of the listing, through a fake lspci', () => {
  const cases = [
    { what: 'a VGA adapter after a bridge', output: `${BRIDGE}\n${VGA}\tFlags: fast devsel\n`,
      expected: { model: 'Example Graphics Adapter (rev 06)' } },
    { what: 'the PCI domain shown', output: '0000:01:00.0 VGA compatible controller: Example\n',
      expected: { model: '00.0 VGA compatible controller' } },
    { what: 'Memory: 8192MB', output: `${VGA}\tMemory: 8192MB\n`,
      expected: { model: 'Example Graphics Adapter (rev 06)', memoryTotal: 8192 } },
    { what: 'Memory size 1.5M', output: `${VGA}\tMemory size 1.5M\n`,
      expected: { model: 'Example Graphics Adapter (rev 06)', memoryTotal: 1.5 } },
    { what: 'a bar size is no memory figure',
      output: `${VGA}\tMemory at e0000000 (64-bit, prefetchable) [size=256M]\n`,
      expected: { model: 'Example Graphics Adapter (rev 06)' } },
    { what: 'a 3D controller first', output: `01:00.0 3D controller: Compute Card\n\n${VGA}`,
      expected: { model: 'Compute Card' } },
    { what: 'CRLF lines', output: '00:02.0 VGA compatible controller: Adapter\r\n\tMemory: 256M\r\n',
      expected: { model: 'Adapter', memoryTotal: 256 } },
    { what: 'a single colon', output: '00.02 VGA compatible controller: X\n', expected: { model: 'Unknown GPU' } },
    { what: 'no adapter', output: BRIDGE, expected: null },
    { what: 'no output', output: '', expected: null },
    { what: 'exit code 1', output: VGA, env: { FAKE_LSPCI_EXIT: '1' }, expected: null },
    { what: 'killed', output: VGA, env: { FAKE_LSPCI_MODE: 'killed' }, expected: null },
    { what: 'megabytes first', output: VGA, env: { FAKE_LSPCI_MODE: 'flood' },
      expected: { model: 'Example Graphics Adapter (rev 06)' } },
  ];
  for (const c of cases) {
    const got = withFakeLspci({ FAKE_LSPCI_OUTPUT: c.output, ...c.env }, () => getGpuInfo());
    assert.deepEqual(got, c.expected, c.what);
    if (got !== null) assert.deepEqual(Object.keys(got), Object.keys(c.expected), c.what);
    if (!c.env) assert.deepEqual(got, firstAdapter(c.output), `${c.what}: the reading of this test`);
  }
});

test('invalid UTF-8 in the listing becomes U+FFFD; no lspci on PATH gives null', () => {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'gpu-')), 'listing');
  fs.writeFileSync(file, Buffer.concat([Buffer.from('00:02.0 VGA compatible controller: Caf'), Buffer.from([0xe9, 0x0a])]));
  const got = withFakeLspci({ FAKE_LSPCI_FILE: file }, () => getGpuInfo());
  assert.deepEqual(got, { model: 'Caf\ufffd' });
  fs.rmSync(path.dirname(file), { recursive: true });

  const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'gpu-path-'));
  const saved = process.env.PATH;
  process.env.PATH = empty;
  try {
    assert.equal(getGpuInfo(), null);
  } finally {
    process.env.PATH = saved;
    fs.rmdirSync(empty);
  }
});

function childProcessesOf(pid) {
  const children = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) children.push(`${entry} ${fields[0]}`);
    } catch {
      // gone meanwhile
    }
  }
  return children;
}

test('no descriptor and no child process is left behind', () => {
  const before = fs.readdirSync('/proc/self/fd').length;
  const childrenBefore = childProcessesOf(process.pid);
  withFakeLspci({ FAKE_LSPCI_OUTPUT: VGA }, () => {
    for (let i = 0; i < 300; i++) assert.equal(getGpuInfo().model, 'Example Graphics Adapter (rev 06)');
  });
  assert.equal(fs.readdirSync('/proc/self/fd').length, before);
  assert.deepEqual(childProcessesOf(process.pid), childrenBefore);
});

// NVML is looked up when the process starts, so each case runs in a new
// Node.js with the fake library on LD_LIBRARY_PATH.
function inNodeWithFakeNvml(scenario, log) {
  const script = `const r = require(${JSON.stringify(INDEX)}).getGpuInfo();
    process.stdout.write(JSON.stringify({ record: r, keys: r && Object.keys(r) }));`;
  const out = spawnSync(process.execPath, ['-e', script], {
    encoding: 'utf8',
    env: {
      ...process.env,
      LD_LIBRARY_PATH: FAKE_NVML_DIR,
      FAKE_NVML_SCENARIO: scenario,
      FAKE_NVML_LOG: log,
      PATH: `${FAKE_LSPCI_DIR}:${process.env.PATH}`,
      FAKE_LSPCI_OUTPUT: VGA,
    },
  });
  assert.equal(out.status, 0, out.stderr);
  return JSON.parse(out.stdout);
}

test('NVML device 0 first, through the fake library; lspci when it cannot describe it', unlessEmulated(
  'the fake NVML library is built for the processor of the kernel, not of this Node.js',
), () => {
  assert.ok(fs.existsSync(path.join(FAKE_NVML_DIR, 'libnvidia-ml.so.1')), 'build the fake NVML: npm run build:dev');
  const fromNvml = {
    model: 'Fake Adapter 8 GB',
    memoryTotal: 8192,
    memoryUsed: 8074.259765625,
    memoryFree: 117.73999786376953,
    usage: 37,
  };
  const { usage, ...withoutUsage } = fromNvml;
  const fromLspci = { model: 'Example Graphics Adapter (rev 06)' };
  const cases = [
    { scenario: 'device', expected: fromNvml, shutdown: true },
    { scenario: 'no-utilization', expected: withoutUsage, shutdown: true },
    { scenario: 'no-device', expected: fromLspci, shutdown: true },
    { scenario: 'init-fails', expected: fromLspci, shutdown: false },
  ];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nvml-'));
  for (const c of cases) {
    const log = path.join(dir, `${c.scenario}.log`);
    const { record, keys } = inNodeWithFakeNvml(c.scenario, log);
    assert.deepEqual(record, c.expected, c.scenario);
    assert.deepEqual(keys, Object.keys(c.expected), c.scenario);
    const calls = fs.readFileSync(log, 'utf8').trim().split('\n');
    assert.equal(calls[0], 'nvmlInit_v2', c.scenario);
    assert.equal(calls.filter((call) => call === 'nvmlShutdown').length, c.shutdown ? 1 : 0, c.scenario);
    if (c.shutdown) assert.equal(calls.at(-1), 'nvmlShutdown', c.scenario);
    assert.ok(!calls.some((call) => call.startsWith('bad-call')), `${c.scenario}: ${calls}`);
  }
  fs.rmSync(dir, { recursive: true });
});

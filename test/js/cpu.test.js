'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const { performance } = require('node:perf_hooks');

const { getCpuInfo } = require('../../index.js');

const CPU_KEYS = ['modelName', 'physicalCores', 'logicalCores', 'frequency', 'usage'];

function read(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return undefined;
  }
}

test('each call measures its own 200 ms interval', () => {
  for (let i = 0; i < 2; i++) {
    const start = performance.now();
    const c = getCpuInfo();
    const elapsed = performance.now() - start;
    assert.ok(elapsed >= 200, `call ${i} took ${elapsed} ms`);
    assert.ok(Number.isInteger(c.usage) && c.usage >= 0 && c.usage <= 100, `usage ${c.usage}`);
  }
});

test('processor properties come in their fixed order and match the machine', () => {
  const c = getCpuInfo('ignored');
  assert.deepEqual(Object.keys(c), CPU_KEYS);
  // Without a control-group quota the count is the affinity mask, as Node's.
  assert.ok(c.logicalCores >= 1 && c.logicalCores <= os.availableParallelism());
  assert.ok(c.physicalCores >= 1);

  const cpuinfo = read('/proc/cpuinfo') ?? '';
  const block0 = cpuinfo.split(/\n(?=processor\t)/).find((b) => /^processor\t: 0$/m.test(b));
  const model = block0 && /^model name\t: (.*)$/m.exec(block0);
  if (model) assert.equal(c.modelName, model[1].trim());
});

test('the clock is the first processor\'s, in single-precision gigahertz', () => {
  const cpuMhz = () => /^cpu MHz\s*:\s*([\d.]+)/im.exec(read('/proc/cpuinfo') ?? '')?.[1];
  const before = cpuMhz();
  const c = getCpuInfo();
  const khz = read('/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq');
  const after = cpuMhz();
  if (khz === undefined && before !== undefined && before === after) {
    // A steady clock (virtual machines): the figure is exact.
    assert.equal(c.frequency, Math.fround(Math.fround(Math.trunc(Number(before))) / 1000));
  } else {
    // The clock moves between the reads: compare loosely.
    const ghz = khz !== undefined ? Number(khz) / 1e6 : Number(after ?? 0) / 1000;
    assert.ok(Math.abs(c.frequency - ghz) < 1.5, `${c.frequency} GHz vs ${ghz} GHz`);
  }
});

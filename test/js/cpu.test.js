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

// The CPU quota of this process's control group in processors, where the
// usual mounts show one; undefined without a quota.
function visibleQuota() {
  for (const line of (read('/proc/self/cgroup') ?? '').split('\n')) {
    const [id, controllers, where] = line.split(/:(.*?):/);
    if (where === undefined) continue;
    let quota;
    let period;
    if (id === '0' && controllers === '') {
      [quota, period] = (read(`/sys/fs/cgroup${where}/cpu.max`) ?? '').trim().split(/\s+/);
    } else if (controllers.split(',').includes('cpu')) {
      for (const mount of [`/sys/fs/cgroup/${controllers}`, '/sys/fs/cgroup/cpu']) {
        quota ??= read(`${mount}${where}/cpu.cfs_quota_us`)?.trim();
        period ??= read(`${mount}${where}/cpu.cfs_period_us`)?.trim();
      }
    }
    if (/^\d+$/.test(quota ?? '') && /^[1-9]\d*$/.test(period ?? '') && Number(quota) > 0) {
      return Math.ceil(Number(quota) / Number(period));
    }
  }
  return undefined;
}

test('processor properties come in their fixed order and match the machine', () => {
  const c = getCpuInfo('ignored');
  assert.deepEqual(Object.keys(c), CPU_KEYS);
  // The affinity mask, as Node counts it, lowered to a container's quota.
  const quota = visibleQuota();
  if (quota === undefined) assert.equal(c.logicalCores, os.availableParallelism());
  else assert.equal(c.logicalCores, Math.min(quota, os.availableParallelism()));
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

// Runs `script` in a new node process inside a fresh control group with a
// CPU quota of 1.5 processors; undefined when no such group can be made.
function inQuotaGroup(script) {
  const { spawnSync } = require('node:child_process');
  const layouts = [
    // cgroup v1, the cpu controller mounted on its own or with cpuacct.
    ...['/sys/fs/cgroup/cpu', '/sys/fs/cgroup/cpu,cpuacct'].map((mount) => ({
      dir: `${mount}/system-info-test-${process.pid}`,
      files: { 'cpu.cfs_period_us': '100000', 'cpu.cfs_quota_us': '150000' },
    })),
    // cgroup v2, a child of the root group.
    { dir: `/sys/fs/cgroup/system-info-test-${process.pid}`, files: { 'cpu.max': '150000 100000' } },
  ];
  for (const { dir, files } of layouts) {
    try {
      fs.mkdirSync(dir);
    } catch {
      continue;
    }
    try {
      for (const [name, value] of Object.entries(files)) fs.writeFileSync(`${dir}/${name}`, value);
      const run = spawnSync('sh', ['-c', `echo $$ > ${dir}/cgroup.procs && exec "$0" -e "$1"`, process.execPath, script], {
        encoding: 'utf8',
      });
      if (run.status === 0) return run.stdout.trim();
    } catch {
      // This layout does not take a quota here; try the next.
    } finally {
      // The group is empty again once the child has exited.
      try {
        fs.rmdirSync(dir);
      } catch {
        // Left for the system to clean; nothing of the test depends on it.
      }
    }
  }
  return undefined;
}

test('a container quota of 1.5 processors gives 2 logical cores', (t) => {
  if (process.getuid() !== 0) return t.skip('needs root to make a control group');
  const index = require.resolve('../../index.js');
  const out = inQuotaGroup(`const c = require(${JSON.stringify(index)}).getCpuInfo(); console.log(c.logicalCores)`);
  if (out === undefined) return t.skip('no control group with a CPU quota can be made here');
  assert.equal(Number(out), Math.min(2, os.availableParallelism()));
});

'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { getHostInfo } = require('../../index.js');

const HOST_KEYS = ['hostName', 'osName', 'osVersion', 'osType', 'arch', 'bootTime', 'uptime'];

// The first "KEY=" line of a release file, quotes removed, as the add-on
// reads it.
function releaseField(file, key) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    return undefined;
  }
  const line = text.split(/\r?\n/).find((l) => l.startsWith(`${key}=`));
  return line === undefined ? undefined : line.slice(key.length + 1).replaceAll('"', '');
}

test('host properties come in their fixed order and match the machine', () => {
  const h = getHostInfo();
  assert.deepEqual(Object.keys(h), HOST_KEYS);
  assert.equal(h.hostName, os.hostname());
  assert.equal(h.osType, 'linux');
  assert.equal(h.arch, os.machine());
  const name = releaseField('/etc/os-release', 'NAME') ?? releaseField('/etc/lsb-release', 'DISTRIB_ID');
  const version =
    releaseField('/etc/os-release', 'VERSION_ID') ?? releaseField('/etc/lsb-release', 'DISTRIB_RELEASE');
  assert.equal(h.osName, name ?? 'Unknown');
  assert.equal(h.osVersion, version ?? 'Unknown');
});

test('boot time is the btime of /proc/stat as a Date; uptime is in whole seconds', () => {
  const h = getHostInfo();
  assert.ok(h.bootTime instanceof Date);
  const btime = /^btime\s+(\d+)/m.exec(fs.readFileSync('/proc/stat', 'utf8'));
  if (btime) assert.equal(h.bootTime.getTime(), Number(btime[1]) * 1000);
  assert.equal(h.bootTime.getTime() % 1000, 0);
  assert.ok(Number.isInteger(h.uptime));
  assert.ok(Math.abs(h.uptime - os.uptime()) <= 2, `${h.uptime} vs ${os.uptime()}`);
});

test('a host name of the full 64 bytes is reported whole', (t) => {
  if (process.getuid() !== 0) return t.skip('needs root for a private UTS namespace');
  const name = `h${'0123456789'.repeat(6)}end`;
  assert.equal(name.length, 64);
  const index = path.resolve(__dirname, '../../index.js');
  const script = `console.log(require(${JSON.stringify(index)}).getHostInfo().hostName)`;
  const run = spawnSync(
    'unshare',
    ['--uts', '--', 'sh', '-c', `echo ${name} > /proc/sys/kernel/hostname && exec "$0" -e "$1"`, process.execPath, script],
    { encoding: 'utf8' },
  );
  if (run.error || run.status !== 0) return t.skip(`no UTS namespace here: ${run.error ?? run.stderr.trim()}`);
  assert.equal(run.stdout.trim(), name);
});

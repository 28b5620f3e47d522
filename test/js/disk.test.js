'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');

const { getDiskInfo } = require('../../index.js');

const INFO_KEYS = ['totalSpace', 'totalUsedSpace', 'totalFreeSpace', 'totalUsage', 'readSpeed', 'writeSpeed', 'disks'];
const DISK_KEYS = ['name', 'mount', 'totalSpace', 'usedSpace', 'freeSpace', 'usage'];
const SKIPPED_TYPES = new Set(
  'nfs nfs4 cifs proc sysfs tmpfs rootfs cgroup cgroup2 pstore devpts mqueue autofs iso9660 devtmpfs squashfs hugetlbfs rpc_pipefs'.split(' '),
);

// The file systems of /proc/mounts that the report lists, read here on our
// own: device and mount point, decoded, filtered, without duplicates.
function listedMounts() {
  const listed = [];
  for (const line of fs.readFileSync('/proc/mounts', 'utf8').split('\n')) {
    const [device, escaped, type = ''] = line.split(/[ \t]+/).filter(Boolean);
    if (!escaped) continue;
    const mount = escaped.replace(/\\(040|011|012|134)/g, (_, code) => String.fromCharCode(parseInt(code, 8)));
    if (SKIPPED_TYPES.has(type) || device.startsWith('sunrpc')) continue;
    if (/^\/(sys|proc)/.test(mount) || (mount.startsWith('/run') && !mount.startsWith('/run/media'))) continue;
    const key = `${device} ${mount.replace(/\/+/g, '/').replace(/(.)\/$/, '$1')} ${type}`;
    if (listed.some((l) => l.key === key)) continue;
    listed.push({ key, device, mount });
  }
  return listed;
}

test('the record has its properties in order and lists the file systems of /proc/mounts', () => {
  const d = getDiskInfo();
  assert.deepEqual(Object.keys(d), INFO_KEYS);
  for (const disk of d.disks) assert.deepEqual(Object.keys(disk), DISK_KEYS);
  const expected = listedMounts();
  assert.deepEqual(
    d.disks.map((x) => [x.name, x.mount]),
    expected.map((x) => [x.device, x.mount]),
  );
  assert.ok(d.disks.some((x) => x.mount === '/'), 'the root file system is listed');
});

test('space agrees with statvfs as stat -f reports it', () => {
  const d = getDiskInfo();
  // Each file system counts once in the totals: by device and identity.
  const counted = new Set();
  const inTotals = [];
  for (const disk of d.disks) {
    const run = spawnSync('stat', ['-f', '-c', '%S %b %a %i', disk.mount], { encoding: 'utf8' });
    if (run.status !== 0) {
      inTotals.push(disk);
      continue;
    }
    const [unit, blocks, available] = run.stdout.trim().split(' ').slice(0, 3).map(BigInt);
    const identity = `${disk.name} ${run.stdout.trim().split(' ')[3]}`;
    if (!counted.has(identity)) inTotals.push(disk);
    counted.add(identity);
    const total = Number((unit * blocks) >> 30n);
    const free = Number((unit * available) >> 30n);
    assert.equal(disk.totalSpace, total, disk.mount);
    // Others write meanwhile: free space may cross a GiB between the two reads.
    assert.ok(Math.abs(disk.freeSpace - free) <= 1, `${disk.mount}: ${disk.freeSpace} vs ${free}`);
    assert.equal(disk.usedSpace, disk.totalSpace - disk.freeSpace);
    const usage = unit * blocks < 2n ** 30n ? 0 : Math.round((disk.usedSpace / disk.totalSpace) * 100);
    assert.equal(disk.usage, usage);
  }
  const sum = (key) => inTotals.reduce((n, x) => n + x[key], 0);
  assert.equal(d.totalSpace, sum('totalSpace'));
  assert.equal(d.totalUsedSpace, sum('usedSpace'));
  assert.equal(d.totalFreeSpace, sum('freeSpace'));
  assert.equal(d.totalUsage, d.totalSpace === 0 ? 0 : (d.totalUsedSpace / d.totalSpace) * 100);
});

test('bytes a process writes while the call runs show as written kibibytes', async (t) => {
  if (!fs.existsSync('/proc/self/io')) return t.skip('this kernel keeps no io counters');
  // Direct writes reach the block layer at once, so the process's
  // write_bytes grows while they run. The build directory lies on the
  // disk of the checkout, where a temporary directory may be in memory.
  const dir = fs.mkdtempSync(path.resolve(__dirname, '../../build/disk-test-'));
  const writer = spawn(
    'sh',
    ['-c', 'while :; do dd if=/dev/zero of=data bs=1M count=32 oflag=direct conv=notrunc status=none || exit 1; done'],
    // A group of its own, so that the dd running at the end goes with the shell.
    { cwd: dir, stdio: 'ignore', detached: true },
  );
  const exited = new Promise((resolve) => writer.once('exit', resolve));
  try {
    await new Promise((resolve) => setTimeout(resolve, 200));
    if (writer.exitCode !== null) return t.skip('no direct writes on this file system');
    let written = 0;
    for (let i = 0; i < 500 && written === 0; i++) {
      const d = getDiskInfo();
      assert.ok(Number.isInteger(d.readSpeed) && d.readSpeed >= 0);
      assert.ok(Number.isInteger(d.writeSpeed) && d.writeSpeed >= 0);
      written = d.writeSpeed;
    }
    assert.ok(written > 0, 'a call saw the writes');
  } finally {
    try {
      process.kill(-writer.pid, 'SIGKILL');
    } catch {
      // already gone
    }
    await exited;
    // The dd of the group may outlive the shell by a moment.
    for (let i = 0; i < 50; i++) {
      try {
        fs.rmSync(dir, { recursive: true, force: true });
        break;
      } catch {
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    }
  }
});

test('mount points the kernel escapes come back as they were named', (t) => {
  if (process.getuid() !== 0) return t.skip('needs root for a private mount namespace');
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'mounts-'));
  // A blank, and a backslash followed by the digits 040 (written \134040).
  const names = [path.join(base, 'my disk'), path.join(base, 'back\\040slash')];
  for (const name of [...names, path.join(base, 'memory')]) fs.mkdirSync(name);
  const index = path.resolve(__dirname, '../../index.js');
  const script = `console.log(JSON.stringify(require(${JSON.stringify(index)}).getDiskInfo().disks))`;
  const mounts = names.map((n) => `mount -t ramfs none '${n}' && mount -t ramfs none '${n}'`).join(' && ');
  const run = spawnSync(
    'unshare',
    ['--mount', '--propagation', 'private', '--', 'sh', '-c', `${mounts} && mount -t tmpfs none '${base}/memory' && exec "$0" -e "$1"`, process.execPath, script],
    { encoding: 'utf8' },
  );
  fs.rmSync(base, { recursive: true, force: true });
  if (run.error || run.status !== 0) return t.skip(`no mount namespace here: ${run.error ?? run.stderr.trim()}`);
  const disks = JSON.parse(run.stdout);
  for (const name of names) {
    // Mounted twice at the same point: listed once; a 0-block file system
    // is listed with zero space.
    const found = disks.filter((d) => d.mount === name);
    assert.equal(found.length, 1, name);
    assert.deepEqual(found[0], { name: 'none', mount: name, totalSpace: 0, usedSpace: 0, freeSpace: 0, usage: 0 });
  }
  assert.equal(disks.filter((d) => d.mount.startsWith(base)).length, 2, 'the tmpfs is not listed');
});

// A directory of the root file system this process may write in, or nothing.
function writableOnRoot() {
  const root = fs.statSync('/').dev;
  for (const dir of ['/var/tmp', '/root', '/opt', '/']) {
    try {
      fs.accessSync(dir, fs.constants.W_OK);
      if (fs.statSync(dir).dev === root) return dir;
    } catch {
      // not here
    }
  }
  return undefined;
}

test('bind mounts of the root file system are listed but counted once in the totals', (t) => {
  if (process.getuid() !== 0) return t.skip('needs root for a private mount namespace');
  for (const tool of ['unshare', 'mount']) {
    if (spawnSync(tool, ['--version']).error) return t.skip(`no ${tool} here`);
  }
  const home = writableOnRoot();
  if (!home) return t.skip('no writable directory on the root file system');
  const source = fs.mkdtempSync(path.join(home, 'bind-source-'));
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'binds-'));
  const fileTarget = path.join(base, 'hosts');
  const dirTarget = path.join(base, 'root');
  fs.writeFileSync(path.join(source, 'hosts'), '127.0.0.1 localhost\n');
  fs.writeFileSync(fileTarget, '');
  fs.mkdirSync(dirTarget);
  const index = path.resolve(__dirname, '../../index.js');
  const script = `console.log(JSON.stringify(require(${JSON.stringify(index)}).getDiskInfo()))`;
  // The report before and after a file bind mount and a directory bind
  // mount of the root file system, in a namespace of its own.
  const run = spawnSync(
    'unshare',
    ['--mount', '--propagation', 'private', '--', 'sh', '-c',
      '"$0" -e "$1" && mount --bind "$2" "$3" && mount --bind / "$4" && "$0" -e "$1"',
      process.execPath, script, path.join(source, 'hosts'), fileTarget, dirTarget],
    { encoding: 'utf8' },
  );
  fs.rmSync(base, { recursive: true, force: true });
  fs.rmSync(source, { recursive: true, force: true });
  if (run.error || run.status !== 0) return t.skip(`no mount namespace here: ${run.error ?? run.stderr.trim()}`);
  const [before, after] = run.stdout.trim().split('\n').map((line) => JSON.parse(line));
  const root = after.disks.find((d) => d.mount === '/');
  assert.ok(root, 'the root file system is listed');
  for (const mount of [fileTarget, dirTarget]) {
    const found = after.disks.filter((d) => d.mount === mount);
    assert.equal(found.length, 1, `${mount} is listed`);
    assert.equal(found[0].name, root.name);
    assert.equal(found[0].totalSpace, root.totalSpace);
  }
  assert.equal(after.disks.length, before.disks.length + 2);
  // The root disk still counts once: the totals are those without the
  // bind mounts (free space may cross a GiB while others write).
  assert.equal(after.totalSpace, before.totalSpace);
  assert.ok(Math.abs(after.totalFreeSpace - before.totalFreeSpace) <= 1);
  assert.equal(after.totalUsedSpace + after.totalFreeSpace, after.totalSpace);
  assert.ok(after.totalSpace >= root.totalSpace);
});

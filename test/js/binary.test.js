'use strict';

// The loader (lib/loader/binary.js) and the install step (scripts/install.js) in a
// copy of the package's JavaScript files, with binaries made from the one the
// work tree's loader picks: a file for another processor or C library or cut
// short is refused by name, the next candidate serves, LIBC=musl on a glibc
// machine finds none; and with another process.platform, nothing is built
// and every function fails with an Error saying why.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { ROOT, NATIVE_MODULES, locate } = require('../../lib/loader/binary.js');
const { PREBUILT_TARGETS } = require('../../lib/loader/modules.js');
const { installCommand } = require('../../scripts/install.js');

const NAME = 'system_info_node';
const GOOD = fs.readFileSync(locate(NAME));
const TARGET = PREBUILT_TARGETS.find((t) => t.dir === `${process.platform}-${process.arch}`);
const PREBUILT = TARGET && path.join('prebuilds', TARGET.dir, `${NAME}.${TARGET.tags}.node`);
const PRELOAD_PLATFORM = path.join(__dirname, '..', 'support', 'as-platform.js');

const EM_X86_64 = 62;
const EM_AARCH64 = 183;
const OWN = GOOD.readUInt16LE(18) === EM_AARCH64 ? 'AArch64' : 'x86-64';
const OTHER = OWN === 'AArch64' ? { machine: EM_X86_64, name: 'x86-64' } : { machine: EM_AARCH64, name: 'AArch64' };

// The good binary as another processor's, as one linked against musl (whose
// libc is named libc.so, or libc.musl-<arch>.so.1 as Alpine names it), and
// cut short: early, just after its dynamic segment, and one byte short of
// the end of its last loaded segment (the dynamic loader maps the missing
// page and the process dies of SIGBUS when it is touched).
const foreign = (good = GOOD) => {
  const bytes = Buffer.from(good);
  bytes.writeUInt16LE(OTHER.machine, 18);
  return bytes;
};
const musl = (name = 'libc.so') => {
  const bytes = Buffer.from(GOOD);
  // The names of the C library and of glibc's dynamic loader, which follows
  // it in the string table, replaced by the one name.
  const at = bytes.indexOf('libc.so.6\0');
  let end = bytes.indexOf('\0', at + 10) + 1;
  // A longer name takes the room of the strings after them too.
  while (end > at && name.length >= end - at) end = bytes.indexOf('\0', end) + 1;
  assert.ok(end > at && name.length < end - at, `${name} fits in place of the glibc names`);
  bytes.fill(0, at, end);
  bytes.write(name, at, 'latin1');
  return bytes;
};
const PT_LOAD = 1;
const PT_DYNAMIC = 2;
// The program headers of a 64-bit little-endian ELF file.
const segmentsOf = (bytes) =>
  Array.from({ length: bytes.readUInt16LE(56) }, (_, i) => {
    const at = Number(bytes.readBigUInt64LE(32)) + i * bytes.readUInt16LE(54);
    return { type: bytes.readUInt32LE(at), end: Number(bytes.readBigUInt64LE(at + 8) + bytes.readBigUInt64LE(at + 32)) };
  });
const endOf = (type) => Math.max(...segmentsOf(GOOD).filter((s) => s.type === type).map((s) => s.end));
const cut = (size = 20000) => GOOD.subarray(0, size);

// A copy of the package's JavaScript files (its node_modules linked) holding
// `files`, relative paths mapped to their bytes.
function scratchPackage(t, files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'system-info-loader-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const entry of ['package.json', 'index.js', 'index.mjs', 'lib', path.join('scripts', 'install.js')]) {
    fs.cpSync(path.join(ROOT, entry), path.join(dir, entry), { recursive: true });
  }
  fs.symlinkSync(path.join(ROOT, 'node_modules'), path.join(dir, 'node_modules'));
  for (const [file, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.writeFileSync(path.join(dir, file), bytes);
  }
  return dir;
}

// This environment with a PATH of this Node.js and nothing else (no CMake,
// no compiler), without the settings that change the loader's choice, and
// with `extra`.
function bareEnv(t, extra = {}) {
  const bin = fs.mkdtempSync(path.join(os.tmpdir(), 'system-info-bin-'));
  t.after(() => fs.rmSync(bin, { recursive: true, force: true }));
  fs.symlinkSync(process.execPath, path.join(bin, 'node'));
  const env = { ...process.env, PATH: bin, ...extra };
  for (const key of ['PREBUILDS_ONLY', 'npm_config_build_from_source']) delete env[key];
  if (!('LIBC' in extra)) delete env.LIBC;
  return env;
}

const node = (dir, env, ...args) => spawnSync(process.execPath, args, { cwd: dir, env, encoding: 'utf8' });

const LOAD_SCRIPT = `const addon = require('./index.js');
  const loaded = process.report.getReport().sharedObjects.filter((f) => /${NAME}[^/]*\\.node$/.test(f));
  console.log(JSON.stringify({ names: Object.keys(addon), loaded, total: addon.getMemoryInfo().total }));`;

const DISTRIBUTION_COMMAND = installCommand(fs.existsSync('/etc/os-release') ? fs.readFileSync('/etc/os-release', 'utf8') : null);

const BAD = [
  {
    name: 'a prebuilt binary for another processor',
    files: () => ({ [PREBUILT]: foreign() }),
    refused: PREBUILT,
    says: new RegExp(`is built for ${OTHER.name}, 64-bit, not for this ${OWN}, 64-bit Node\\.js`),
  },
  {
    name: 'a prebuilt binary linked against musl',
    files: () => ({ [PREBUILT]: musl() }),
    refused: PREBUILT,
    says: /links against musl, not against this Node\.js's glibc/,
  },
  {
    name: 'a prebuilt binary cut short',
    files: () => ({ [PREBUILT]: cut() }),
    refused: PREBUILT,
    says: /is cut short \(20000 bytes/,
  },
  {
    name: "a prebuilt binary linked against musl's libc.musl-<arch>.so.1",
    files: () => ({ [PREBUILT]: musl(`libc.musl-${OWN === 'AArch64' ? 'aarch64' : 'x86_64'}.so.1`) }),
    refused: PREBUILT,
    says: /links against musl, not against this Node\.js's glibc/,
  },
  {
    name: 'a prebuilt binary cut just after its dynamic segment',
    files: () => ({ [PREBUILT]: cut(endOf(PT_DYNAMIC)) }),
    refused: PREBUILT,
    says: new RegExp(`is cut short \\(${endOf(PT_DYNAMIC)} bytes, its segments need ${endOf(PT_LOAD)}\\)`),
  },
  {
    name: 'a prebuilt binary cut one byte short of its last loaded segment',
    files: () => ({ [PREBUILT]: cut(endOf(PT_LOAD) - 1) }),
    refused: PREBUILT,
    says: new RegExp(`is cut short \\(${endOf(PT_LOAD) - 1} bytes, its segments need ${endOf(PT_LOAD)}\\)`),
  },
  {
    name: 'LIBC=musl on a glibc machine, with the glibc prebuilt binary only',
    files: () => ({ [PREBUILT]: GOOD }),
    env: { LIBC: 'musl' },
    says: new RegExp(`${TARGET?.dir} with musl \\(asked for by LIBC=musl; this Node\\.js uses glibc\\)`),
  },
];

test('a bad binary or no fitting one: require throws an Error naming the file and the way out, the install names the tools; no crash', (t) => {
  if (!TARGET) return t.skip(`no prebuilt binaries for ${process.platform}-${process.arch}`);
  for (const bad of BAD) {
    const dir = scratchPackage(t, bad.files());
    const env = bareEnv(t, bad.env);
    const load = node(dir, env, '-e', LOAD_SCRIPT);
    assert.equal(load.signal, null, bad.name);
    assert.equal(load.status, 1, bad.name);
    assert.match(load.stderr, /^Error: system_info_node: /m, bad.name);
    assert.match(load.stderr, bad.says, bad.name);
    if (bad.refused) assert.ok(load.stderr.includes(`the add-on binary ${path.join(dir, bad.refused)} `), load.stderr);
    assert.match(load.stderr, /build it from source with `npm rebuild system_info_node --build-from-source`/);

    const install = node(dir, env, path.join('scripts', 'install.js'));
    assert.equal(install.signal, null, bad.name);
    assert.equal(install.status, 1, bad.name);
    assert.match(install.stderr, bad.says, bad.name);
    if (bad.refused) assert.ok(install.stderr.includes(path.join(dir, bad.refused)), install.stderr);
    assert.match(install.stderr, /needs tools not found on PATH:\n {2}- CMake 3\.18 or later/);
    assert.ok(install.stderr.includes(`Install them (${DISTRIBUTION_COMMAND})`), install.stderr);
  }
});

test('a refused build from source is passed over for the prebuilt binary, with a warning naming it', (t) => {
  if (!TARGET) return t.skip(`no prebuilt binaries for ${process.platform}-${process.arch}`);
  // Every native module so, as the install checks them all.
  const files = {};
  const prebuilt = [];
  for (const { name } of NATIVE_MODULES) {
    const bytes = fs.readFileSync(locate(name));
    files[path.join('build', 'Release', `${name}.node`)] = foreign(bytes);
    const file = path.join('prebuilds', TARGET.dir, `${name}.${TARGET.tags}.node`);
    files[file] = bytes;
    prebuilt.push(file);
  }
  const dir = scratchPackage(t, files);
  const env = bareEnv(t);
  const load = node(dir, env, '-e', LOAD_SCRIPT);
  assert.equal(load.status, 0, load.stderr);
  assert.deepEqual(JSON.parse(load.stdout).loaded, [path.join(fs.realpathSync(dir), PREBUILT)]);
  assert.match(load.stderr, /Warning: passed over .*build\/Release\/system_info_node\.node: it is built for /);

  const install = node(dir, env, path.join('scripts', 'install.js'));
  assert.equal(install.status, 0, install.stderr);
  assert.equal(install.stderr, `system_info_node: ${prebuilt.join(', ')} ${prebuilt.length === 1 ? 'loads' : 'load'} here; nothing to build\n`);
});

test('off Linux nothing is built, require and import succeed, and every function and promise fails saying why', async (t) => {
  for (const platform of ['darwin', 'win32']) {
    // No binary at all: nothing may be loaded.
    const dir = scratchPackage(t, {});
    const env = bareEnv(t, { AS_PLATFORM: platform });
    const install = node(dir, env, '--require', PRELOAD_PLATFORM, path.join('scripts', 'install.js'));
    assert.equal(install.status, 0, install.stderr);
    assert.match(install.stderr, new RegExp(`^system_info_node: nothing to build: the package reads Linux's /proc and /sys and does not run on ${platform}[^\n]*\n$`));

    const script = `
      import addon, * as named from './index.mjs';
      import { createRequire } from 'node:module';
      const require = createRequire(import.meta.url);
      const promises = require('./lib/promises/index.js');
      const errors = [];
      for (const name of Object.keys(addon)) {
        if (named[name] !== addon[name] || require('./index.js')[name] !== addon[name]) throw new Error(name);
        try { addon[name](1); errors.push(null); } catch (error) { errors.push([name, error.message, error.code]); }
        await promises[name](1).then(() => errors.push(null), (error) => errors.push([name, error.message, error.code]));
      }
      // The counters module, and its reads off the calling thread.
      const { readCounters } = await import('./lib/counters/index.mjs');
      try { readCounters(); errors.push(null); } catch (error) { errors.push(['readCounters', error.message, error.code]); }
      await require('./lib/counters/off-thread.js').readCounters().then(
        () => errors.push(null), (error) => errors.push(['readCounters', error.message, error.code]));
      console.log(JSON.stringify(errors));`;
    const run = node(dir, env, '--require', PRELOAD_PLATFORM, '--input-type=module', '-e', script);
    assert.equal(run.status, 0, run.stderr);
    const expected = NATIVE_MODULES.flatMap((m) => m.functions).flatMap((name) => {
      const error = [name, `system_info_node: ${name}() is not available: the package reads Linux's /proc and /sys and does not run on ${platform}`, 'ERR_SYSTEM_INFO_NOT_LINUX'];
      return [error, error];
    });
    assert.deepEqual(JSON.parse(run.stdout), expected);
  }
});

test("the install names the build tools' packages of the distribution /etc/os-release describes", () => {
  const cases = [
    ['NAME="Alpine Linux"\nID=alpine\nVERSION_ID=3.19.1\n', 'apk add build-base cmake'],
    ['PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nID=debian\n', 'apt-get install cmake make g++'],
    ['NAME="Ubuntu"\nID=ubuntu\nID_LIKE=debian\n', 'apt-get install cmake make g++'],
    ['NAME="Rocky Linux"\nID="rocky"\nID_LIKE="rhel centos fedora"\n', 'dnf install cmake make gcc-c++'],
    ['NAME="Amazon Linux"\nID="amzn"\nID_LIKE="fedora"\n', 'dnf install cmake make gcc-c++'],
    ['NAME="openSUSE Leap"\nID="opensuse-leap"\nID_LIKE="suse opensuse"\n', 'zypper install cmake make gcc-c++'],
    ['NAME="Arch Linux"\nID=arch\n', 'pacman -S cmake make gcc'],
  ];
  for (const [osRelease, command] of cases) assert.equal(installCommand(osRelease), command, osRelease);
  // Unknown or unreadable: every family's command, Alpine's among them.
  for (const unknown of ['ID=void\n', null]) {
    const all = installCommand(unknown);
    for (const [, command] of cases) assert.ok(all.includes(command), all);
  }
});

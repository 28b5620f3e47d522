'use strict';

// The package's install step. For every native module, the files the loader
// would try (an earlier build from source, then the prebuilt binaries that
// fit) are checked and loaded once in a child process, in the loader's
// order; when one works for every module, nothing more is done, so a machine
// without CMake or a compiler installs the package. Otherwise (musl libc,
// another processor, a damaged file), or when the user asks for it
// (`npm install --build-from-source`), the add-on is built from source with
// cmake-js, after checking that the tools it needs are on PATH, so that a
// machine lacking them gets the command that installs them on its
// distribution instead of a CMake error. Off Linux nothing is built: the
// package reads Linux's /proc and /sys, and its functions throw there.

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { ROOT, NATIVE_MODULES, choose, noBinaryReason, notLinux } = require('../lib/loader/binary.js');

const say = (text) => process.stderr.write(`system_info_node: ${text}\n`);

// A trial load in a child, so that a binary that crashes the dynamic loader
// ends the child only.
function trialLoad(file) {
  const trial = spawnSync(process.execPath, ['-e', 'require(process.argv[1])', file], { encoding: 'utf8' });
  if (trial.status === 0) return {};
  return { why: trial.signal ?? trial.stderr.split('\n').find((line) => line.startsWith('Error')) ?? `exit ${trial.status}` };
}

// The file each module would load from, or the reason one does not serve.
function usable() {
  const files = [];
  for (const { name } of NATIVE_MODULES) {
    const { file, refused } = choose(name, trialLoad);
    if (file === null) return { reason: noBinaryReason(refused) };
    files.push(file);
  }
  return { files };
}

function onPath(name) {
  return (process.env.PATH ?? '').split(path.delimiter).some((dir) => {
    try {
      fs.accessSync(path.join(dir || '.', name), fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
}

// A tool is there when any of its names is on PATH; CC and CXX name the
// compilers when set, as CMake reads them.
function missingTools() {
  const wanted = [
    { what: 'CMake 3.18 or later', names: ['cmake'] },
    { what: 'make or ninja', names: ['make', 'ninja'] },
    { what: 'a C compiler', names: process.env.CC ? [process.env.CC.split(' ')[0]] : ['cc', 'gcc', 'clang'] },
    {
      what: 'a C++20 compiler (g++ 12 or clang 14)',
      names: process.env.CXX ? [process.env.CXX.split(' ')[0]] : ['c++', 'g++', 'clang++'],
    },
  ];
  return wanted.filter((tool) => !tool.names.some(onPath)).map((tool) => `${tool.what} (${tool.names.join(', ')})`);
}

// The command installing the build tools, per family of distributions (the
// ID and ID_LIKE words of /etc/os-release).
const BUILD_PACKAGES = [
  { family: ['alpine'], label: 'Alpine', command: 'apk add build-base cmake' },
  { family: ['debian', 'ubuntu'], label: 'Debian, Ubuntu', command: 'apt-get install cmake make g++' },
  { family: ['rhel', 'fedora', 'centos'], label: 'Fedora, RHEL', command: 'dnf install cmake make gcc-c++' },
  { family: ['suse', 'opensuse'], label: 'openSUSE, SLES', command: 'zypper install cmake make gcc-c++' },
  { family: ['arch'], label: 'Arch Linux', command: 'pacman -S cmake make gcc' },
];

// What to run to get the build tools on the distribution /etc/os-release
// (its text) describes: its own family's command, else all of them.
function installCommand(osRelease) {
  const field = (key) => {
    const m = new RegExp(`^${key}=(["']?)(.*)\\1\\s*$`, 'm').exec(osRelease ?? '');
    return m ? m[2].toLowerCase().split(/\s+/).filter(Boolean) : [];
  };
  const ids = [...field('ID'), ...field('ID_LIKE')];
  const row = ids.map((id) => BUILD_PACKAGES.find((r) => r.family.includes(id))).find(Boolean);
  if (row) return row.command;
  return BUILD_PACKAGES.map((r) => `${r.label}: ${r.command}`).join('; ');
}

function readOsRelease() {
  for (const file of ['/etc/os-release', '/usr/lib/os-release']) {
    try {
      return fs.readFileSync(file, 'utf8');
    } catch {}
  }
  return null;
}

function buildFromSource(reason) {
  const missing = missingTools();
  if (missing.length > 0) {
    say(
      `${reason}, and building the add-on from source needs tools not found on PATH:\n` +
        missing.map((tool) => `  - ${tool}\n`).join('') +
        `Install them (${installCommand(readOsRelease())}), then run \`npm rebuild system_info_node\`.`,
    );
    return 1;
  }
  say(`${reason}: building the add-on from source with cmake-js`);
  const cmakeJs = path.join(path.dirname(require.resolve('cmake-js/package.json')), 'bin', 'cmake-js');
  const build = spawnSync(process.execPath, [cmakeJs, 'compile'], { cwd: ROOT, stdio: 'inherit' });
  if (build.status !== 0) {
    say('the build from source failed (its output is above); `npm rebuild system_info_node` runs it again');
    return 1;
  }
  const after = usable();
  if (after.reason !== undefined) {
    say(`the binary built from source does not serve: ${after.reason}`);
    return 1;
  }
  return 0;
}

function main() {
  if (process.platform !== 'linux') {
    say(`nothing to build: ${notLinux()}, so its functions throw an Error here`);
    return 0;
  }
  if (process.env.npm_config_build_from_source === 'true') return buildFromSource('a build from source was asked for');
  const { files, reason } = usable();
  if (reason !== undefined) return buildFromSource(reason);
  say(`${files.map((file) => path.relative(ROOT, file)).join(', ')} ${files.length === 1 ? 'loads' : 'load'} here; nothing to build`);
  return 0;
}

if (require.main === module) process.exitCode = main();

module.exports = { installCommand };

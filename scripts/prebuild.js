'use strict';

// Run by `npm pack` (prepack): a release build of every native module for
// every target of lib/loader/modules.js, put where node-gyp-build looks for it:
// prebuilds/linux-x64/<name>.napi.glibc.node and
// prebuilds/linux-arm64/<name>.napi.armv8.glibc.node. The arm64 build is a
// cross build with Debian's g++-aarch64-linux-gnu (its toolchain file is in
// build-support/). The C++ runtime is linked in (so a binary needs no
// particular libstdc++, only the C library, libdl, libpthread and libgcc_s that every
// Node.js has) and the symbol table is stripped. Visibility, the version
// script, NODELETE, BIND_NOW and the glibc 2.28 floor come from
// CMakeLists.txt as for any build. The packing machine is linux-x64.

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { NATIVE_MODULES, PREBUILT_TARGETS } = require('../lib/loader/modules.js');

const ROOT = path.resolve(__dirname, '..');
const PREBUILDS = path.join(ROOT, 'prebuilds');
const cmakeJs = path.join(path.dirname(require.resolve('cmake-js/package.json')), 'bin', 'cmake-js');

const fail = (text) => {
  process.stderr.write(`prebuild: ${text}\n`);
  process.exit(1);
};

const onPath = (name) =>
  (process.env.PATH ?? '').split(path.delimiter).some((dir) => fs.existsSync(path.join(dir || '.', name)));

// The CMake arguments of a target's build from this machine, or a reason it
// cannot be made here.
function cmakeArgs(target) {
  if (`${process.platform}-${process.arch}` === target.dir) return [];
  if (process.platform !== 'linux' || process.arch !== 'x64') {
    return `the prebuilt binaries are made on linux-x64, not on ${process.platform}-${process.arch}`;
  }
  const toolchain = path.join(ROOT, target.toolchain);
  const compiler = /set\(CMAKE_CXX_COMPILER (\S+)\)/.exec(fs.readFileSync(toolchain, 'utf8'))[1];
  if (!onPath(compiler)) return `${compiler} is not on PATH (Debian: apt-get install g++-${target.processor}-linux-gnu)`;
  return [`--CDCMAKE_TOOLCHAIN_FILE=${toolchain}`];
}

const builds = PREBUILT_TARGETS.map((target) => ({ target, args: cmakeArgs(target) }));
for (const { target, args } of builds) {
  if (typeof args === 'string') fail(`cannot build for ${target.dir}: ${args}`);
}

fs.rmSync(PREBUILDS, { recursive: true, force: true });
for (const { target, args } of builds) {
  const out = path.join(ROOT, 'build', `prebuild-${target.dir}`);
  // The build's log goes to standard error: `npm pack --json` prints its
  // result on standard output.
  const build = spawnSync(
    process.execPath,
    [cmakeJs, 'rebuild', '--out', out, '--config', 'Release', '--parallel', '4', ...args,
      '--CDCMAKE_MODULE_LINKER_FLAGS=-static-libstdc++ -s'],
    { cwd: ROOT, stdio: ['ignore', 2, 2] },
  );
  if (build.status !== 0) fail(`the release build for ${target.dir} failed`);
  fs.mkdirSync(path.join(PREBUILDS, target.dir), { recursive: true });
  for (const { name } of NATIVE_MODULES) {
    const file = path.join(PREBUILDS, target.dir, `${name}.${target.tags}.node`);
    fs.copyFileSync(path.join(out, 'Release', `${name}.node`), file);
    process.stderr.write(`prebuild: ${path.relative(ROOT, file)}\n`);
  }
}

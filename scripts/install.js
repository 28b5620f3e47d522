'use strict';

// The package's install step. The binary the loader would use (a prebuilt one
// from prebuilds/, or an earlier build from source) is loaded once in a child
// process; when that works nothing more is done, so a machine without CMake
// or a compiler installs the package. Otherwise, or when the user asks for it
// (`npm install --build-from-source`), the add-on is built from source with
// cmake-js, after checking that the tools it needs are on PATH, so that a
// machine lacking them gets a list of what to install instead of a CMake
// error.

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { ROOT, locate, problemOf } = require('../lib/binary.js');

const say = (text) => process.stderr.write(`system_info_node: ${text}\n`);

// Why the binary the loader would pick does not serve here, or null when it
// loads. The trial load runs in a child, so a binary that crashes the
// dynamic loader ends the child only.
function unusable() {
  let file;
  try {
    file = locate();
  } catch {
    return `no prebuilt binary for ${process.platform}-${process.arch} with this C library`;
  }
  const problem = problemOf(file);
  if (problem !== null) return `${file} ${problem}`;
  const trial = spawnSync(process.execPath, ['-e', 'require(process.argv[1])', file], { encoding: 'utf8' });
  if (trial.status === 0) return null;
  const why = trial.signal ?? trial.stderr.split('\n').find((line) => line.startsWith('Error')) ?? `exit ${trial.status}`;
  return `${file} does not load: ${why}`;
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

function buildFromSource(reason) {
  const missing = missingTools();
  if (missing.length > 0) {
    say(
      `${reason}, and building the add-on from source needs tools not found on PATH:\n` +
        missing.map((tool) => `  - ${tool}\n`).join('') +
        'Install them (Debian, Ubuntu: apt-get install cmake make g++; Fedora, RHEL: dnf install cmake make gcc-c++; ' +
        'Alpine: apk add cmake make g++), then run `npm rebuild system_info_node`.',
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
  const after = unusable();
  if (after !== null) {
    say(`the binary built from source does not serve: ${after}`);
    return 1;
  }
  return 0;
}

function main() {
  if (process.env.npm_config_build_from_source === 'true') return buildFromSource('a build from source was asked for');
  const reason = unusable();
  if (reason !== null) return buildFromSource(reason);
  say(`${path.relative(ROOT, locate())} loads here; nothing to build`);
  return 0;
}

process.exitCode = main();

'use strict';

// Run by `npm pack` (prepack): a release build of the add-on for this
// machine's platform and processor, put where node-gyp-build looks for it:
// prebuilds/<platform>-<arch>/system_info_node.napi.<libc>.node. The C++
// runtime is linked in (so the binary needs no particular libstdc++, only the
// C library and libgcc_s that every Node.js has), and the symbol table is
// stripped. Visibility, the version script, NODELETE and BIND_NOW come from
// CMakeLists.txt as for any build.

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..');
const OUT = path.join(ROOT, 'build', 'prebuild');
const libc = process.report.getReport().header.glibcVersionRuntime ? 'glibc' : 'musl';
const target = path.join(ROOT, 'prebuilds', `${process.platform}-${process.arch}`);

const cmakeJs = path.join(path.dirname(require.resolve('cmake-js/package.json')), 'bin', 'cmake-js');
// The build's log goes to standard error: `npm pack --json` prints its
// result on standard output.
const build = spawnSync(
  process.execPath,
  [cmakeJs, 'rebuild', '--out', OUT, '--config', 'Release', '--CDCMAKE_MODULE_LINKER_FLAGS=-static-libstdc++ -s'],
  { cwd: ROOT, stdio: ['ignore', 2, 2] },
);
if (build.status !== 0) {
  process.stderr.write('prebuild: the release build failed\n');
  process.exit(1);
}

fs.rmSync(path.join(ROOT, 'prebuilds'), { recursive: true, force: true });
fs.mkdirSync(target, { recursive: true });
const file = path.join(target, `system_info_node.napi.${libc}.node`);
fs.copyFileSync(path.join(OUT, 'Release', 'system_info_node.node'), file);
process.stderr.write(`prebuild: ${path.relative(ROOT, file)}\n`);

'use strict';

// The package as users install it (`npm run bench -- package`): the
// tarball's size and what it holds (the listing `npm pack --dry-run` prints),
// and, side by side in alternating rounds, the time of installing it into a
// new empty project with the prebuilt binary (on a PATH without CMake or a
// compiler) against a build from source (`--build-from-source`). The install
// script alone is timed too, as `npm rebuild` (which runs only that script)
// in the package folder without its build folder.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { pack, userEnv, newProject, run, install } = require('../test/package/user.js');

const ROUNDS = 3;

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`.padStart(8);
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

function timed(fn) {
  const start = process.hrtime.bigint();
  const result = fn();
  if (result.status !== 0) throw new Error(`${result.stdout}${result.stderr}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

function contents(packed) {
  console.log(`\npackage tarball  ${packed.filename}: ${kib(packed.size)} packed, ${kib(packed.unpackedSize)} unpacked, ` +
    `${packed.entryCount} files`);
  const folders = new Map();
  for (const file of packed.files) {
    const top = file.path.includes('/') ? `${file.path.split('/')[0]}/` : file.path;
    const entry = folders.get(top) ?? { files: 0, bytes: 0 };
    entry.files += 1;
    entry.bytes += file.size;
    folders.set(top, entry);
  }
  for (const [top, { files, bytes }] of folders) {
    console.log(`  ${top.padEnd(28)} ${String(files).padStart(3)} file${files === 1 ? ' ' : 's'} ${kib(bytes).padStart(11)}`);
  }
}

function installs(scratch, packed) {
  const user = userEnv(scratch);
  const ways = [
    { name: 'prebuilt binary, no build tools', env: user.env, flags: [] },
    { name: 'build from source', env: user.withTools, flags: ['--build-from-source'] },
  ];
  const times = ways.map(() => ({ install: [], script: [] }));
  for (let round = 0; round < ROUNDS; round++) {
    ways.forEach((way, i) => {
      const project = newProject(path.join(scratch, `round-${round}-${i}`));
      times[i].install.push(timed(() => install(project, way.env, packed.tarball, ...way.flags)));
      const build = path.join(project, 'node_modules/system_info_node/build');
      if (fs.existsSync(build) !== (way.flags.length > 0)) throw new Error(`${way.name}: the build folder says otherwise`);
      // The script again from a clean package folder, so the source build starts afresh.
      fs.rmSync(build, { recursive: true, force: true });
      times[i].script.push(
        timed(() => run(project, way.env, 'npm', 'rebuild', 'system_info_node', '--foreground-scripts', ...way.flags)),
      );
    });
  }
  console.log(`\ninstall into a new project  (median of ${ROUNDS} rounds, ${os.availableParallelism()} processors)`);
  console.log(`  ${''.padEnd(34)} ${'npm install'.padStart(12)} ${'install script'.padStart(15)}`);
  for (const [i, way] of ways.entries()) {
    console.log(`  ${way.name.padEnd(34)} ${seconds(median(times[i].install)).padStart(12)} ${seconds(median(times[i].script)).padStart(15)}`);
  }
  const ratio = (key) => (median(times[1][key]) / median(times[0][key])).toFixed(1);
  console.log(`  source build / prebuilt: npm install ${ratio('install')}x, install script ${ratio('script')}x`);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'system-info-bench-package-'));
try {
  const packed = pack(scratch);
  contents(packed);
  installs(scratch, packed);
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}

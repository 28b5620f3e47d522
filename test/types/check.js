'use strict';

// Compiles the type tests with the TypeScript compiler of the work tree,
// wherever the package is: in the work tree (through its own name) or in a
// project that installed it.

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const TSC = path.resolve(__dirname, '../../node_modules/typescript/bin/tsc');
const USAGE = path.join(__dirname, 'usage.mts');
const MISUSE = path.join(__dirname, 'misuse.mts');
const API = path.resolve(__dirname, '../../docs/API.md');

// docs/API.md's examples that use the counters, each with the file holding
// it as TypeScript: the first line of the example's block, and the file.
const API_EXAMPLES = [
  ["const { readCounters } = require('system_info_node/counters');", path.join(__dirname, 'api-counters.mts')],
  ["const { getCpuInfo, getNetworkInfo, readCounters } = require('system_info_node/promises');", path.join(__dirname, 'api-promises.mts')],
];

// The code of the example of docs/API.md whose block begins with `first`, in
// its ES module form: the `require` line left out and the "// or: import"
// line made the import, importing the names the `require` line takes (the
// comment may name fewer).
function apiExample(first) {
  const blocks = fs.readFileSync(API, 'utf8').split(/^```js\n/m).slice(1).map((b) => b.split(/^```$/m)[0]);
  const block = blocks.find((b) => b.startsWith(`${first}\n`));
  if (block === undefined) return null;
  const names = /^const (\{ [^}]* \})/.exec(first)[1];
  return block
    .trimEnd()
    .split('\n')
    .slice(1)
    .map((line) => {
      const comment = /^\/\/ or: import \{ [^}]* \}( from .*)$/.exec(line);
      return comment ? `import ${names}${comment[1]}` : line;
    });
}

// `files` compiled with --strict --noEmit as an ES module program of a
// current Node.js, in `cwd`; the status and the errors as "line TSnnnn" per
// file name.
function compile(files, cwd) {
  const run = spawnSync(
    process.execPath,
    [TSC, '--strict', '--noEmit', '--module', 'nodenext', '--target', 'es2022', '--types', '', '--pretty', 'false', ...files],
    { cwd, encoding: 'utf8' },
  );
  const errors = new Map(files.map((file) => [path.basename(file), []]));
  for (const m of run.stdout.matchAll(/^(.*?)\((\d+),\d+\): error (TS\d+):/gm)) {
    errors.get(path.basename(m[1]))?.push(`${m[2]} ${m[3]}`);
  }
  return { status: run.status, errors, output: run.stdout + run.stderr };
}

// The errors a file announces: "line TSnnnn" for every line ending in a
// comment `error TSnnnn`.
function announced(file) {
  return fs
    .readFileSync(file, 'utf8')
    .split('\n')
    .flatMap((line, i) => {
      const m = /\/\/ error (TS\d+)$/.exec(line);
      return m ? [`${i + 1} ${m[1]}`] : [];
    });
}

module.exports = { USAGE, MISUSE, API_EXAMPLES, apiExample, compile, announced };

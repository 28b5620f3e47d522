'use strict';

// The package as a user receives it: `npm pack` (whose prepack step makes the
// prebuilt binary), then the tarball installed into a new empty project on a
// PATH that holds node, npm, npx and sh and nothing else: no CMake, no make,
// no compiler. Run by `npm run test:package` (and .ci/run); it needs the npm
// cache or the registry for the package's dependencies.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { exportedSymbols, dynamicSection, sectionNames, glibcFloor, readmeGlibcFloor } = require('../js/elf.js');
const { USAGE, MISUSE, compile, announced } = require('../types/check.js');

const { pack, userEnv, newProject, run, install } = require('./user.js');

const PREBUILT = 'prebuilds/linux-x64/system_info_node.napi.glibc.node';

let scratch;
let packed;
let user;
let pristine;
let installed;

// A copy of the project as the tarball's install left it, for a test that
// changes it.
function copyOfProject(name) {
  const dir = path.join(scratch, name);
  fs.cpSync(pristine, dir, { recursive: true, verbatimSymlinks: true });
  return dir;
}

const inProject = (dir, command, args, env = user.env) => run(dir, env, command, ...args);
const packageDir = (project) => path.join(project, 'node_modules', 'system_info_node');

test.before(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'system-info-package-'));
  packed = pack(scratch);
  user = userEnv(scratch);
  pristine = newProject(path.join(scratch, 'project'));
  installed = install(pristine, user.env, packed.tarball);
});

test.after(() => fs.rmSync(scratch, { recursive: true, force: true }));

test('the tarball carries the prebuilt binary and the sources; no tests, fixtures, bench or build folders', () => {
  const files = packed.files.map((f) => f.path);
  for (const file of [PREBUILT, 'index.js', 'index.mjs', 'index.d.ts', 'lib/binary.js', 'lib/promises.js', 'lib/pool.js', 'lib/pool-worker.js', 'lib/disk-activity.js', 'scripts/install.js', 'LICENSE',
    'bin/system-info.js', 'bin/report.js', 'bin/watch.js', 'bin/text.js', 'docs/API.md', 'CMakeLists.txt', 'system_info_node/exports.map']) {
    assert.ok(files.includes(file), file);
  }
  assert.ok(files.some((f) => f.startsWith('platform/src/')));
  const stray = files.filter((f) => /^(test|bench|build|node_modules|\.ci)\//.test(f) || /fixtures|_test\./.test(f));
  assert.deepEqual(stray, []);
});

test('the prebuilt binary is stripped, exports one symbol, stays loaded, binds at load, needs only the C library', (t) => {
  const binary = path.join(packageDir(pristine), PREBUILT);
  const sections = sectionNames(binary);
  if (sections === null) return t.skip('readelf is not installed');
  assert.equal(sections.includes('.symtab'), false);
  assert.deepEqual(exportedSymbols(binary), ['napi_register_module_v1']);
  const { flags1, needed } = dynamicSection(binary);
  assert.match(flags1, /\bNOW\b.*\bNODELETE\b|\bNODELETE\b.*\bNOW\b/);
  assert.deepEqual(
    needed.filter((lib) => !/^(libc|libm|libgcc_s)\.so\.\d+$|^ld-linux/.test(lib)),
    [],
    `needs ${needed.join(', ')}`,
  );
  assert.equal(glibcFloor(binary), readmeGlibcFloor());
});

test('installed with no build tools on PATH, the prebuilt binary is kept and nothing is compiled', () => {
  assert.equal(installed.status, 0, installed.stdout + installed.stderr);
  assert.ok(installed.stderr.includes(`system_info_node: ${PREBUILT} loads here; nothing to build`), installed.stderr);
  assert.equal(fs.existsSync(path.join(packageDir(pristine), 'build')), false);
});

// The exports, the loaded add-on files and a figure, as the project's code sees them.
const REPORT = `
  const loaded = process.report.getReport().sharedObjects.filter((f) => /system_info_node[^/]*\\.node$/.test(f));
  console.log(JSON.stringify({ names: Object.keys(addon), loaded, total: addon.getMemoryInfo().total }));`;

test('require and import give one add-on: the prebuilt binary, loaded once', () => {
  const cjs = inProject(pristine, 'node', ['-e', `const addon = require('system_info_node');${REPORT}`]);
  assert.equal(cjs.status, 0, cjs.stderr);
  const viaRequire = JSON.parse(cjs.stdout);
  assert.ok(viaRequire.names.includes('getMemoryInfo'));
  assert.deepEqual(viaRequire.loaded, [path.join(fs.realpathSync(packageDir(pristine)), PREBUILT)]);
  assert.ok(viaRequire.total > 0);

  const esm = inProject(pristine, 'node', [
    '--input-type=module',
    '-e',
    `import addon, * as named from 'system_info_node';
     import { createRequire } from 'node:module';
     const required = createRequire(import.meta.url)('system_info_node');
     if (addon !== required) throw new Error('import and require give different objects');
     for (const name of Object.keys(required)) if (named[name] !== required[name]) throw new Error(name);
     if (Object.keys(named).length !== Object.keys(required).length + 1) throw new Error('other named exports');
     ${REPORT}`,
  ]);
  assert.equal(esm.status, 0, esm.stderr);
  assert.deepEqual(JSON.parse(esm.stdout).loaded, viaRequire.loaded);
  assert.deepEqual(JSON.parse(esm.stdout).names, viaRequire.names);
});

test('the types check in the project: every export compiles, the misuse does not', () => {
  for (const file of [USAGE, MISUSE]) fs.copyFileSync(file, path.join(pristine, path.basename(file)));
  const usage = compile([path.join(pristine, 'usage.mts')], pristine);
  assert.equal(usage.status, 0, usage.output);
  const misuse = compile([path.join(pristine, 'misuse.mts')], pristine);
  assert.deepEqual(misuse.errors.get('misuse.mts'), announced(MISUSE), misuse.output);
});

test('npx system-info --json reports the machine', () => {
  const run = inProject(pristine, 'npx', ['system-info', '--json']);
  assert.equal(run.status, 0, run.stderr);
  const report = JSON.parse(run.stdout);
  assert.ok(report.memory.total > 0);
  assert.equal(report.host.osType, 'linux');
});

const NEEDS_TOOLS = [/CMake 3\.18 or later/, /make or ninja/, /a C compiler/, /a C\+\+20 compiler/, /apt-get install cmake make g\+\+/];

test('without a prebuilt binary and without build tools, the install names what to install', () => {
  const project = copyOfProject('no-prebuilt');
  fs.rmSync(path.join(packageDir(project), 'prebuilds'), { recursive: true });
  const rebuild = inProject(project, 'npm', ['rebuild', 'system_info_node', '--foreground-scripts']);
  assert.notEqual(rebuild.status, 0);
  const said = rebuild.stdout + rebuild.stderr;
  assert.match(said, /no prebuilt binary for linux-x64/);
  for (const need of NEEDS_TOOLS) assert.match(said, need);
  assert.doesNotMatch(said, /CMake Error|^\s+at .*:\d+:\d+\)?$/m);
  const load = inProject(project, 'node', ['-e', "require('system_info_node')"]);
  assert.equal(load.status, 1);
  assert.match(load.stderr, /no binary of the add-on fits this machine; build it from source/);
});

// Bad prebuilt binaries, made from the good one.
const BAD_BINARIES = [
  { name: 'cut short', make: (good) => good.subarray(0, 20000), says: /is cut short \(20000 bytes/ },
  { name: 'not ELF', make: (good) => Buffer.alloc(good.length, 'corrupt '), says: /is not an ELF file/ },
  {
    name: 'for AArch64',
    make: (good) => {
      const other = Buffer.from(good);
      other.writeUInt16LE(183, 18); // e_machine EM_AARCH64
      return other;
    },
    says: /is built for AArch64, 64-bit, not for this x86-64, 64-bit Node\.js/,
  },
];

test('a corrupt or foreign prebuilt binary is refused with its name, by the loader and by the install; no crash', () => {
  const good = fs.readFileSync(path.join(packageDir(pristine), PREBUILT));
  for (const bad of BAD_BINARIES) {
    const project = copyOfProject(`bad-${bad.name.replace(/\W/g, '-')}`);
    const binary = path.join(fs.realpathSync(packageDir(project)), PREBUILT);
    fs.writeFileSync(binary, bad.make(good));

    const load = inProject(project, 'node', ['-e', "require('system_info_node')"]);
    assert.equal(load.signal, null, bad.name);
    assert.equal(load.status, 1, bad.name);
    assert.ok(load.stderr.includes(`the add-on binary ${binary} `), load.stderr);
    assert.match(load.stderr, bad.says);

    const rebuild = inProject(project, 'npm', ['rebuild', 'system_info_node', '--foreground-scripts']);
    assert.notEqual(rebuild.status, 0, bad.name);
    const said = rebuild.stdout + rebuild.stderr;
    assert.ok(said.includes(binary), said);
    assert.match(said, bad.says);
    for (const need of NEEDS_TOOLS) assert.match(said, need);
  }
});

test('with the build tools, a bad prebuilt binary or --build-from-source builds the add-on from source', () => {
  const cases = [
    {
      name: 'bad prebuilt',
      prepare: (project) => fs.writeFileSync(path.join(packageDir(project), PREBUILT), 'not a binary'),
      flags: [],
    },
    { name: 'asked for', prepare: () => {}, flags: ['--build-from-source'] },
  ];
  for (const { name, prepare, flags } of cases) {
    const project = copyOfProject(`source-${name.replace(/\W/g, '-')}`);
    prepare(project);
    const rebuild = inProject(project, 'npm', ['rebuild', 'system_info_node', '--foreground-scripts', ...flags], user.withTools);
    assert.equal(rebuild.status, 0, rebuild.stdout + rebuild.stderr);
    assert.match(rebuild.stderr, /building the add-on from source with cmake-js/);
    const load = inProject(project, 'node', ['-e', `const addon = require('system_info_node');${REPORT}`]);
    assert.equal(load.status, 0, load.stderr);
    const built = path.join(fs.realpathSync(packageDir(project)), 'build', 'Release', 'system_info_node.node');
    assert.deepEqual(JSON.parse(load.stdout).loaded, [built], name);
  }
});

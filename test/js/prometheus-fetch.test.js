'use strict';

// How the tests come by Debian's Prometheus binaries (exposition.js
// prometheusBinaries): test files asking at once in an empty scratch folder
// fetch the packages once, each gets the binaries; a failed fetch or a
// machine without apt-get gives null and a reason naming what enables them.
// apt-get and dpkg are stand-ins here, so nothing is downloaded.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');

const EXPOSITION = path.join(__dirname, 'exposition.js');

// A folder of stand-in commands: `apt-get download` notes each run in
// $FETCH_LOG and, after a moment, leaves a .deb per package (or fails as
// apt-get does when its lists are stale); `dpkg -x` unpacks the binaries.
function standIns(t, { aptGet = true, aptFails = false } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'system-info-fetch-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin);
  const script = (name, body) => fs.writeFileSync(path.join(bin, name), `#!/bin/sh\nPATH=/usr/bin:/bin\n${body}\n`, { mode: 0o755 });
  if (aptGet) {
    script(
      'apt-get',
      aptFails
        ? 'echo "E: Unable to locate package prometheus" >&2; exit 100'
        : 'echo run >> "$FETCH_LOG"; sleep 0.5; for p in prometheus prometheus-node-exporter; do echo "$p" > "$p.deb"; done',
    );
  }
  script(
    'dpkg',
    '[ "$1" = -x ] || exit 2; mkdir -p "$3/usr/bin"; case "$(cat "$2")" in ' +
      'prometheus) touch "$3/usr/bin/prometheus" "$3/usr/bin/promtool";; *) touch "$3/usr/bin/prometheus-node-exporter";; esac',
  );
  const scratch = path.join(dir, 'tmp');
  fs.mkdirSync(scratch);
  const env = { ...process.env, PATH: bin, TMPDIR: scratch, FETCH_LOG: path.join(dir, 'fetches') };
  delete env.SYSTEM_INFO_PROMETHEUS;
  return { env, log: path.join(dir, 'fetches'), scratch };
}

// What prometheusBinaries() gives in a child with `env`.
function ask(env) {
  const script = `const e = require(${JSON.stringify(EXPOSITION)});
    const found = e.prometheusBinaries();
    console.log(JSON.stringify({ found, missing: found ? null : e.prometheusMissing() }));`;
  const child = spawn(process.execPath, ['-e', script], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 30_000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      if (code !== 0) reject(new Error(`exit ${code}: ${err}`));
      else resolve(JSON.parse(out));
    });
  });
}

test('test files asking at once in an empty scratch folder fetch once and all get the binaries', { timeout: 60_000 }, async (t) => {
  const { env, log, scratch } = standIns(t);
  const answers = await Promise.all(Array.from({ length: 4 }, () => ask(env)));
  const root = path.join(scratch, 'system-info-prometheus');
  for (const { found } of answers) {
    assert.deepEqual(found, {
      prometheus: path.join(root, 'usr/bin/prometheus'),
      promtool: path.join(root, 'usr/bin/promtool'),
      nodeExporter: path.join(root, 'usr/bin/prometheus-node-exporter'),
    });
  }
  assert.equal(fs.readFileSync(log, 'utf8'), 'run\n');
  // Nothing left behind but the binaries' folder.
  assert.deepEqual(fs.readdirSync(scratch), ['system-info-prometheus']);
  // Asked again, they are found without a fetch.
  assert.ok((await ask(env)).found);
  assert.equal(fs.readFileSync(log, 'utf8'), 'run\n');
});

test('without the packages the binaries are null, and the reason names what enables them', { timeout: 60_000 }, async (t) => {
  const cases = [
    [{ aptFails: true }, /`apt-get download prometheus prometheus-node-exporter` failed \(E: Unable to locate package prometheus\); `apt-get update` enables these tests/],
    [{ aptGet: false }, /no apt-get .*; set SYSTEM_INFO_PROMETHEUS to a folder holding their usr\/bin to run these tests/],
  ];
  for (const [how, says] of cases) {
    const { env, scratch } = standIns(t, how);
    const { found, missing } = await ask(env);
    assert.equal(found, null, JSON.stringify(how));
    assert.match(missing, says);
    assert.deepEqual(fs.readdirSync(scratch), [], 'no scratch left behind');
  }
});

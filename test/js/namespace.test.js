'use strict';

// In a private mount namespace, tmpfs mounts whose points hold a double
// quote, a backslash, a line feed, a tab and a byte that is not UTF-8:
// `system-info serve` writes them escaped as the text format says, the rest
// of the exposition intact, and promtool and a Prometheus scraping it read
// them back as they are.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const {
  parseExposition,
  prometheusBinaries,
  prometheusMissing,
  spawnServer,
  stopAllServers,
  waitForOutput,
  startPrometheus,
  stopPrometheus,
  waitForScrapes,
} = require('./exposition.js');

const CLI = path.join(__dirname, '..', '..', 'bin', 'system-info.js');
const isRoot = process.getuid?.() === 0;
const hasUnshare = spawnSync('unshare', ['--version']).status === 0;

let base;
let prometheus;
test.after(async () => {
  await stopPrometheus(prometheus);
  await stopAllServers();
  // The mounts went with the namespace; their empty directories remain.
  if (base) require('node:fs').rmSync(base, { recursive: true, force: true });
});

// The mounts are made by sh inside the namespace, then sh becomes serve: the
// pid spawned is the server's, and the mounts vanish with the namespace.
const SCRIPT = `
set -e
base=$(mktemp -d "\${TMPDIR:-/tmp}/system-info-mounts-XXXXXX")
for name in 'a "quoted" dir' 'back\\slash' "$(printf 'new\\nline')" "$(printf 'bad\\377byte')" 'tab	and space' '\\n not a line feed'; do
  mkdir -p "$base/$name"
  mount -t tmpfs -o size=1m tmpfs "$base/$name"
done
echo "base=$base"
exec "$0" "$1" serve --listen 127.0.0.1:0 "--collector.filesystem.mount-points-exclude=^/(proc|sys|dev)($|/)"
`;

test('mount points with quotes, backslashes, line feeds and bad bytes are escaped in the exposition', { skip: (!isRoot || !hasUnshare) && 'needs root and unshare for a mount namespace', timeout: 60_000 }, async (t) => {
  const child = spawnServer('unshare', ['-m', '--propagation', 'private', 'sh', '-c', SCRIPT, process.execPath, CLI]);
  [, base] = await waitForOutput(child, /base=(\S+)\n/);
  const [, port] = await waitForOutput(child, /metrics at http:\/\/127\.0\.0\.1:(\d+)\/metrics/);
  const text = await (await fetch(`http://127.0.0.1:${port}/metrics`)).text();

  const expected = {
    'a "quoted" dir': 'a \\"quoted\\" dir',
    'back\\slash': 'back\\\\slash',
    'new\nline': 'new\\nline',
    'bad\uFFFDbyte': 'bad\uFFFDbyte',
    'tab\tand space': 'tab\tand space',
    '\\n not a line feed': '\\\\n not a line feed',
  };
  const { series } = parseExposition(text);
  for (const [name, written] of Object.entries(expected)) {
    const line = `node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="${base}/${written}"} 1048576`;
    assert.ok(text.includes(`${line}\n`), `${JSON.stringify(name)} written as ${line}`);
    assert.equal(series.get(line.slice(0, line.lastIndexOf(' '))), 1048576);
  }
  // Nothing else lost.
  assert.ok(series.get('node_boot_time_seconds') > 0);
  assert.ok(series.has('node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="' + base.replace(/\\/g, '\\\\') + '/a \\"quoted\\" dir"}'));

  // Prometheus's own parser: promtool reads it, and a Prometheus scraping it
  // has every mount point back as it was.
  const binaries = prometheusBinaries();
  if (!binaries) return t.skip(prometheusMissing());
  const run = spawnSync(binaries.promtool, ['check', 'metrics'], { input: text, encoding: 'utf8' });
  assert.ok(run.status === 0 || run.status === 3, `promtool exit ${run.status}: ${run.stdout}${run.stderr}`);
  prometheus = await startPrometheus(binaries, { 'system-info': `127.0.0.1:${port}` });
  const up = await waitForScrapes(prometheus, ['system-info'], 1);
  assert.ok(up['system-info'] >= 1, `scraped within 20 s: ${JSON.stringify(up)}`);
  const result = await prometheus.query(`node_filesystem_size_bytes{mountpoint=~"(?s)${base}/.*"}`);
  assert.deepEqual(
    result.map((r) => r.metric.mountpoint.slice(base.length + 1)).sort(),
    Object.keys(expected).sort(),
  );
});

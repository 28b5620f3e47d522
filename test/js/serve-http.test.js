'use strict';

// `system-info serve` as an HTTP server: the landing page, the format and
// encoding each scraper asks for (OpenMetrics for Prometheus, gzip), answers
// to requests the parser refuses, the node exporter's duration flag, and
// SIGUSR1 taken from Node's inspector.

const test = require('node:test');
const assert = require('node:assert/strict');
const net = require('node:net');
const zlib = require('node:zlib');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { parseExposition, stopAllServers, startServe } = require('./exposition.js');
const { unlessEmulated, EMULATOR_PROC_SELF } = require('./helpers.js');

const CLI = path.join(__dirname, '..', '..', 'bin', 'system-info.js');
const OPENMETRICS = 'application/openmetrics-text; version=1.0.0; charset=utf-8';
const TEXT = 'text/plain; version=0.0.4; charset=utf-8';
// What Prometheus 2.42 sends.
const PROMETHEUS_ACCEPT = 'application/openmetrics-text;version=1.0.0,application/openmetrics-text;version=0.0.1;q=0.75,text/plain;version=0.0.4;q=0.5,*/*;q=0.1';

test.after(stopAllServers);

// Raw bytes sent on one connection; resolves with all that came back once
// the server closes it or `ms` pass.
function exchange(port, bytes, ms = 5000) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    const socket = net.connect(port, '127.0.0.1', () => socket.write(bytes));
    const timer = setTimeout(() => socket.destroy(), ms);
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      resolve(Buffer.concat(chunks).toString('latin1'));
    });
    socket.on('timeout', reject);
  });
}

async function get(port, urlPath, headers = {}) {
  const res = await fetch(`http://127.0.0.1:${port}${urlPath}`, { headers, signal: AbortSignal.timeout(10_000) });
  return res;
}

test('the format and encoding follow Accept and Accept-Encoding', unlessEmulated(EMULATOR_PROC_SELF), async () => {
  const { port } = await startServe();
  const cases = [
    // accept, accept-encoding, content type, gzip
    [undefined, undefined, TEXT, false],
    ['text/plain', 'gzip', TEXT, true],
    [PROMETHEUS_ACCEPT, 'gzip', OPENMETRICS, true],
    ['application/openmetrics-text', 'identity', OPENMETRICS, false],
    ['application/openmetrics-text;q=0.3,text/plain', 'gzip;q=0', TEXT, false],
    ['application/openmetrics-text;q=0', '*', TEXT, true],
  ];
  const bodies = {};
  for (const [accept, encoding, type, gzip] of cases) {
    // Raw, so that the encoding on the wire is seen (fetch decodes it).
    const head = [`GET /metrics HTTP/1.1`, 'Host: x', 'Connection: close'];
    if (accept) head.push(`Accept: ${accept}`);
    if (encoding) head.push(`Accept-Encoding: ${encoding}`);
    const raw = Buffer.from(await exchange(port, `${head.join('\r\n')}\r\n\r\n`), 'latin1');
    const split = raw.indexOf('\r\n\r\n');
    const headers = raw.subarray(0, split).toString('latin1');
    const body = raw.subarray(split + 4);
    const what = `${accept} / ${encoding}`;
    assert.match(headers, /^HTTP\/1\.1 200 /, what);
    assert.equal(/^content-type: (.*)$/im.exec(headers)[1].trim(), type, what);
    assert.equal(/^content-encoding: gzip/im.test(headers), gzip, what);
    assert.equal(Number(/^content-length: (\d+)/im.exec(headers)[1]), body.length, what);
    const text = (gzip ? zlib.gunzipSync(body) : body).toString('utf8');
    if (gzip) assert.ok(body.length < text.length / 3, `gzip shrinks ${text.length} bytes to ${body.length}`);
    bodies[type] = text;
  }
  // The text format as before.
  assert.ok(parseExposition(bodies[TEXT]).series.get('node_boot_time_seconds') > 0);
  // OpenMetrics: counters named without _total in HELP and TYPE, their
  // samples with it; gauges unchanged; # EOF last.
  const om = bodies[OPENMETRICS];
  assert.ok(om.endsWith('\n# EOF\n'), om.slice(-100));
  assert.match(om, /^# TYPE node_context_switches counter\n(?:# HELP.*\n)?node_context_switches_total \d/m);
  assert.match(om, /^# HELP node_context_switches /m);
  assert.match(om, /^# TYPE node_cpu_seconds counter\nnode_cpu_seconds_total\{cpu="0",mode="user"\} /m);
  assert.match(om, /^# TYPE node_boot_time_seconds gauge\nnode_boot_time_seconds \d/m);
  assert.doesNotMatch(om, /^# (TYPE|HELP) \S+_total /m);
  // The same samples in both, less the EOF line.
  const samples = (text) => text.split('\n').filter((l) => l && !l.startsWith('#')).map((l) => l.replace(/ \S+$/, ''));
  assert.deepEqual(samples(om), samples(bodies[TEXT]));
});

test('/ is a landing page linking /metrics; other paths 404', async () => {
  const { port } = await startServe();
  const res = await get(port, '/');
  assert.equal(res.status, 200);
  assert.equal(res.headers.get('content-type'), 'text/html; charset=utf-8');
  assert.match(await res.text(), /<a href="\/metrics">/);
  for (const [urlPath, status] of [['/index.html', 404], ['/metrics', 200], ['/?x=1', 200]]) {
    const r = await get(port, urlPath);
    await r.arrayBuffer();
    assert.equal(r.status, status, urlPath);
  }
});

test('requests the parser refuses get an answer before the connection closes', async () => {
  const { child, port } = await startServe();
  const cases = [
    ['headers over 16 KiB', `GET /metrics HTTP/1.1\r\nHost: x\r\nX-Big: ${'a'.repeat(20_000)}\r\n\r\n`, 431],
    ['not HTTP', '\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n', 400],
    ['a bad request line', 'GET /metrics HTTP/9.Z\r\n\r\n', 400],
    ['a bad header line', 'GET /metrics HTTP/1.1\r\nHost x\r\n\r\n', 400],
    ['a second request that is malformed', 'GET / HTTP/1.1\r\nHost: x\r\n\r\nGET /metrics HTTP/9.Z\r\n\r\n', 400],
  ];
  for (const [what, bytes, status] of cases) {
    const answer = await exchange(port, bytes);
    const last = answer.lastIndexOf('HTTP/1.1 ');
    assert.ok(last >= 0, `${what}: no answer`);
    assert.match(answer.slice(last), new RegExp(`^HTTP/1\\.1 ${status} .*\\r\\n(.*\\r\\n)*Connection: close\\r\\n`), what);
  }
  const res = await get(port, '/metrics');
  assert.equal(res.status, 200);
  await res.arrayBuffer();
  assert.equal(child.exitCode, null);
});

test('--collector.filesystem.mount-timeout takes a duration as the node exporter writes it', async () => {
  const { parseDuration } = require('../../bin/daemon.js');
  const cases = [
    ['5s', 5000],
    ['500ms', 500],
    ['1m30s', 90_000],
    ['1.5s', 1500],
    ['0', 0],
    ['250000us', 250],
    ['5', null],
    ['s', null],
    ['-1s', null],
    ['5 s', null],
    ['1d', null],
  ];
  for (const [text, ms] of cases) assert.equal(parseDuration(text), ms, text);
  for (const bad of ['5', '1d', '9999h']) {
    const run = spawnSync(process.execPath, [CLI, 'serve', `--collector.filesystem.mount-timeout=${bad}`], { encoding: 'utf8', timeout: 20_000 });
    assert.equal(run.status, 2, bad);
    assert.match(run.stderr, /mount-timeout takes a duration/, bad);
  }
  // Taken, and scrapes answer under it.
  const { port } = await startServe(['--collector.filesystem.mount-timeout', '250ms']);
  const res = await get(port, '/metrics');
  assert.equal(res.status, 200);
  assert.ok(parseExposition(await res.text()).series.get('node_boot_time_seconds') > 0);
});

test('SIGUSR1 does not open the inspector', async () => {
  const { child, port } = await startServe();
  const listening9229 = () => spawnSync('ss', ['-Hltn', 'sport = :9229'], { encoding: 'utf8' }).stdout.trim();
  const before = listening9229();
  process.kill(child.pid, 'SIGUSR1');
  // The inspector, when it opens, says so on stderr at once; a scrape
  // after the signal has been handled shows the process went on.
  await new Promise((resolve) => setTimeout(resolve, 500));
  const res = await get(port, '/metrics');
  assert.equal(res.status, 200);
  await res.arrayBuffer();
  assert.equal(child.exitCode, null);
  assert.doesNotMatch(child.output, /Debugger listening/);
  assert.equal(listening9229(), before);
});

// collect[] as the node exporter's filter: a collector's name gives exactly
// its families and the scrape's own series of it, a group's name its
// collectors, and a name that is neither 400 naming it.
test('collect[] limits a scrape to the collectors named, and refuses a name that is none', unlessEmulated(EMULATOR_PROC_SELF), async () => {
  const { port } = await startServe();
  const familiesOf = (text) => new Set([...parseExposition(text).series.keys()].map((k) => k.replace(/\{.*$/, '')));
  const collectorsOf = (text) =>
    [...parseExposition(text).series.keys()]
      .filter((k) => k.startsWith('node_scrape_collector_success{'))
      .map((k) => /collector="([^"]+)"/.exec(k)[1])
      .sort();
  const cases = [
    // query, the collectors, a test of every family name
    ['collect[]=cpu', ['cpu'], (n) => n.startsWith('node_cpu_') || n.startsWith('node_scrape_collector_')],
    ['collect[]=meminfo&collect[]=loadavg', ['loadavg', 'meminfo'], (n) => /^node_(memory_|load|scrape_collector_)/.test(n)],
    // The counters' group names where they differ from the collectors'.
    ['collect[]=network', ['netclass', 'netdev'], (n) => n.startsWith('node_network_') || n.startsWith('node_scrape_collector_')],
    ['collect[]=filesystems', ['filesystem'], (n) => n.startsWith('node_filesystem_') || n.startsWith('node_scrape_collector_')],
  ];
  const everything = familiesOf(await (await get(port, '/metrics')).text());
  for (const [query, collectors, allowed] of cases) {
    const res = await get(port, `/metrics?${query}`);
    assert.equal(res.status, 200, query);
    const text = await res.text();
    assert.deepEqual(collectorsOf(text), collectors, query);
    const families = familiesOf(text);
    for (const name of families) assert.ok(allowed(name), `${query} gave ${name}`);
    // Nothing of the chosen collectors is left out.
    for (const name of everything) if (allowed(name)) assert.ok(families.has(name), `${query} lacks ${name}`);
  }
  for (const bad of ['bogus', 'processes']) {
    const res = await get(port, `/metrics?collect[]=cpu&collect[]=${bad}`);
    assert.equal(res.status, 400);
    assert.match(await res.text(), new RegExp(`missing collector: ${bad}\\n$`));
  }
});

test('a collect[] choice reads only the groups its collectors need', () => {
  const prometheus = require('../../lib/exporters/prometheus/index.js');
  const all = prometheus.scraper({});
  const groupsOf = (record) => Object.keys(record).filter((k) => k !== 'failures' && k !== 'durations');
  const cases = [
    [['cpu'], ['cpu']],
    [['stat', 'loadavg'], ['cpu']],
    [['meminfo', 'uname'], ['memory', 'host']],
    [['container', 'process'], ['cgroup', 'process']],
    [['filesystem'], ['filesystems']],
    [['bonding', 'edac', 'textfile'], ['edac', 'bonding', 'textfile']],
    [['time', 'timex', 'os', 'selinux'], ['time', 'timex', 'os', 'selinux']],
    [['hwmon', 'schedstat'], ['hwmon', 'schedstat']],
    [['vmstat', 'arp', 'pressure'], ['vmstat', 'arp', 'pressure']],
  ];
  for (const [names, groups] of cases) assert.deepEqual(groupsOf(all.choose(names).read()), groups, names.join());
  // The whole scrape: every group read by default, each written by a collector.
  assert.deepEqual(groupsOf(all.read()), require('../../lib/counters/groups.js').DEFAULTS);
  assert.throws(() => all.choose(['nope']), { name: 'TypeError', code: 'ERR_INVALID_ARG_VALUE', message: 'missing collector: nope' });
});

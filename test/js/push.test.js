'use strict';

// `system-info push` and push(): the remote-write body as an independent
// protobuf decoder reads it, the queue and its retries against receivers
// made here that answer as a test asks, credentials, and the real
// receivers (Debian's Prometheus and VictoriaMetrics, unpacked by the
// tests) holding the same figures as a counters read beside the push, a
// receiver's outage of 10 s included.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');
const { spawnSync, execFileSync } = require('node:child_process');

const protobuf = require('protobufjs');
const snappy = require('snappyjs');

const { push } = require('../../lib/exporters/prometheus/index.js');
const { readCounters } = require('../../lib/counters/index.js');
const {
  prometheusBinaries,
  prometheusMissing,
  victoriaMetricsBinaries,
  victoriaMetricsMissing,
  spawnServer,
  stopServer,
  stopAllServers,
  freePort,
  waitForOutput,
} = require('./exposition.js');

const CLI = path.join(__dirname, '..', '..', 'bin', 'system-info.js');

// The protocol's messages, written out here from the protocol's
// definition, not taken from the code under test.
const WriteRequest = protobuf
  .parse(`syntax = "proto3";
    message WriteRequest { repeated TimeSeries timeseries = 1; }
    message TimeSeries { repeated Label labels = 1; repeated Sample samples = 2; }
    message Label { string name = 1; string value = 2; }
    message Sample { double value = 1; int64 timestamp = 2; }`)
  .root.lookupType('WriteRequest');

function decode(body) {
  const message = WriteRequest.decode(snappy.uncompress(body));
  return WriteRequest.toObject(message, { longs: Number, defaults: true }).timeseries.map((s) => ({
    names: s.labels.map((l) => l.name),
    labels: Object.fromEntries(s.labels.map((l) => [l.name, l.value])),
    samples: s.samples,
  }));
}

let dir;
const receivers = new Set();
const pushes = new Set();
test.before(() => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'system-info-push-'));
});
test.after(async () => {
  await Promise.all([...pushes].map((p) => p.stop()));
  for (const r of receivers) r.server.close();
  await stopAllServers();
  fs.rmSync(dir, { recursive: true, force: true });
});

// A receiver on loopback that answers each request as `answer(n, req)`
// says ({ status, headers }; 204 when it says nothing), and keeps the
// requests it had: their headers and decoded series.
function receiver(answer = () => ({}), options = {}) {
  const requests = [];
  const waiters = [];
  const handle = (req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const n = requests.length;
      const body = Buffer.concat(chunks);
      const { status = 204, headers = {} } = answer(n, req) ?? {};
      requests.push({ headers: req.headers, method: req.method, url: req.url, body, status });
      res.writeHead(status, headers).end(status >= 400 ? 'refused by the test\n' : undefined);
      for (const w of waiters.splice(0)) w();
    });
  };
  const server = options.tls ? https.createServer(options.tls, handle) : http.createServer(handle);
  const r = {
    server,
    requests,
    // Resolves once `n` requests have arrived (rejects after `ms`).
    until(n, ms = 20_000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`${requests.length} of ${n} requests within ${ms} ms`)), ms);
        const check = () => {
          if (requests.length >= n) {
            clearTimeout(timer);
            resolve(requests);
          } else waiters.push(check);
        };
        check();
      });
    },
  };
  receivers.add(r);
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => {
      r.url = `${options.tls ? 'https' : 'http'}://127.0.0.1:${server.address().port}/api/v1/write`;
      resolve(r);
    }),
  );
}

function startPush(options) {
  const lines = [];
  const handle = push({ interval: 0.2, minBackoff: 10, maxBackoff: 50, log: (line) => lines.push(line), ...options });
  pushes.add(handle);
  handle.lines = lines;
  return handle;
}

async function stopPush(handle) {
  pushes.delete(handle);
  return handle.stop();
}

const own = (series, name) => series.find((s) => s.labels.__name__ === name)?.samples[0].value;

test('a push sends remote-write 1.0: the headers, and series sorted by label name with the read time and the labels given', { timeout: 30_000 }, async () => {
  const r = await receiver();
  const before = Date.now();
  const handle = startPush({ url: r.url, labels: { job: 'host', zone: 'a' } });
  const requests = await r.until(4);
  const [first, second] = requests;
  const stats = await stopPush(handle);
  for (const req of [first, second]) {
    assert.equal(req.method, 'POST');
    assert.equal(req.url, '/api/v1/write');
    assert.equal(req.headers['content-encoding'], 'snappy');
    assert.equal(req.headers['content-type'], 'application/x-protobuf');
    assert.equal(req.headers['x-prometheus-remote-write-version'], '0.1.0');
    assert.match(req.headers['user-agent'], /^system-info-push\/\d+\.\d+\.\d+/);
  }
  const series = decode(first.body);
  const memTotal = readCounters(['memory']).memory.MemTotal;
  const mem = series.find((s) => s.labels.__name__ === 'node_memory_MemTotal_bytes');
  assert.deepEqual(mem.labels, { __name__: 'node_memory_MemTotal_bytes', instance: os.hostname(), job: 'host', zone: 'a' });
  assert.equal(mem.samples[0].value, memTotal);
  // The same families as a scrape of serve, each series once, one sample
  // each, all stamped with the time of their reading.
  const names = new Set(series.map((s) => s.labels.__name__));
  for (const family of ['node_cpu_seconds_total', 'node_scrape_collector_success', 'node_load1', 'process_cpu_seconds_total']) assert.ok(names.has(family), family);
  const keys = series.map((s) => JSON.stringify(s.labels));
  assert.equal(new Set(keys).size, keys.length);
  const stamps = new Set(series.map((s) => s.samples[0].timestamp));
  assert.equal(stamps.size, 1);
  const [stamp] = stamps;
  assert.ok(stamp >= before && stamp <= Date.now(), `${stamp}`);
  assert.ok(decode(second.body)[0].samples[0].timestamp > stamp);
  for (const s of series) {
    assert.equal(s.samples.length, 1);
    assert.equal(s.names[0], '__name__');
    assert.deepEqual(s.names, [...s.names].sort(), s.names.join());
    assert.equal(s.labels.instance, os.hostname());
  }
  // The push's own counts travel with the samples: the first reading that
  // counts any as sent counts the readings sent before it was made, whole
  // (one, unless a slow machine made it after a second was sent too).
  const at = requests.findIndex((q) => own(decode(q.body), 'prometheus_remote_storage_samples_total') > 0);
  assert.ok(at > 0, 'a later reading counts the first as sent');
  const counted = decode(requests[at].body);
  const sent = requests.slice(0, at);
  const prefixes = sent.map((_, k) => sent.slice(0, k + 1));
  const match = prefixes.find((p) => p.reduce((n, q) => n + decode(q.body).length, 0) === own(counted, 'prometheus_remote_storage_samples_total'));
  assert.ok(match, `${own(counted, 'prometheus_remote_storage_samples_total')} samples counted, the readings before it held ${sent.map((q) => decode(q.body).length)}`);
  assert.equal(own(counted, 'prometheus_remote_storage_bytes_total'), match.reduce((n, q) => n + q.body.length, 0));
  assert.equal(stats.failed + stats.dropped, 0);
});

test('a push with a collect choice sends only those collectors and its own counts', { timeout: 30_000 }, async () => {
  const r = await receiver();
  const handle = startPush({ url: r.url, collect: ['meminfo', 'loadavg'] });
  const [first] = await r.until(1);
  await stopPush(handle);
  const names = new Set(decode(first.body).map((s) => s.labels.__name__));
  assert.ok(names.has('node_memory_MemTotal_bytes') && names.has('node_load1'));
  for (const name of names) assert.match(name, /^(node_memory_|node_load|node_scrape_collector_|prometheus_remote_storage_)/);
});

// Receivers that refuse, fail for a while, or are not there: what each
// outcome counts, and that nothing is lost in silence.
test('refusals drop their reading, failures are retried in order, and every sample is accounted for', { timeout: 60_000 }, async (t) => {
  const cases = [
    {
      name: '400 refuses each reading: counted failed, one line each, the push goes on',
      answer: () => ({ status: 400 }),
      requests: 3,
      check(stats, lines, requests) {
        assert.ok(stats.failed > 0 && stats.sent === 0 && stats.retried === 0);
        assert.ok(lines.some((l) => /refused \d+ samples .* with 400 \(refused by the test\): dropped/.test(l)), lines.join('\n'));
        // Each refused reading was sent once: no retry of a 4xx.
        const stamps = requests.map((q) => decode(q.body)[0].samples[0].timestamp);
        assert.equal(new Set(stamps).size, stamps.length);
        assert.ok(own(decode(requests.at(-1).body), 'prometheus_remote_storage_samples_failed_total') > 0);
      },
    },
    {
      name: '503, 500 and 429 with Retry-After are retried: the same reading again, then the next ones in order',
      answer: (n) => (n === 0 ? { status: 503 } : n === 1 ? { status: 500 } : n === 2 ? { status: 429, headers: { 'Retry-After': '0' } } : {}),
      requests: 6,
      check(stats, lines, requests) {
        const stamps = requests.map((q) => decode(q.body)[0].samples[0].timestamp);
        assert.equal(stamps[1], stamps[0]);
        assert.equal(stamps[2], stamps[0]);
        assert.equal(stamps[3], stamps[0]);
        for (let i = 4; i < stamps.length; i++) assert.ok(stamps[i] > stamps[i - 1], stamps.join());
        assert.equal(stats.retried, 3 * decode(requests[0].body).length);
        assert.equal(stats.failed, 0);
        assert.ok(lines.some((l) => /sending to .* failed: 503/.test(l)), lines.join('\n'));
        assert.ok(lines.some((l) => /takes samples again/.test(l)), lines.join('\n'));
        const later = decode(requests.at(-1).body);
        assert.ok(own(later, 'prometheus_remote_storage_samples_retried_total') > 0);
      },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const r = await receiver(c.answer);
      const handle = startPush({ url: r.url });
      await r.until(c.requests);
      const stats = await stopPush(handle);
      assert.equal(stats.in, stats.sent + stats.failed + stats.dropped, JSON.stringify(stats));
      c.check(stats, handle.lines, r.requests);
    });
  }

  await t.test('a receiver that is not there: the queue keeps its bound, drops the oldest with a line, and stop() drops the rest', async () => {
    const port = await freePort();
    const handle = startPush({ url: `http://127.0.0.1:${port}/api/v1/write`, interval: 0.05, queueSeconds: 0.15, stopTimeout: 100 });
    const deadline = Date.now() + 20_000;
    while (handle.stats().readings < 8 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
    const during = handle.stats();
    assert.ok(during.readings >= 8, JSON.stringify(during));
    assert.ok(during.dropped > 0 && during.retried > 0 && during.sent === 0, JSON.stringify(during));
    // At most three readings wait: the pending samples are those of three readings or fewer.
    assert.ok(during.pending <= (3 * during.in) / during.readings + 10, JSON.stringify(during));
    const stats = await stopPush(handle);
    assert.equal(stats.dropped, stats.in, JSON.stringify(stats));
    assert.equal(stats.pending, 0);
    assert.ok(handle.lines.some((l) => /sending to .* failed: connect ECONNREFUSED/.test(l)), handle.lines.join('\n'));
    assert.ok(handle.lines.some((l) => /dropped \d+ samples .*the queue holds 3 readings/.test(l)), handle.lines.join('\n'));
    assert.ok(handle.lines.some((l) => /dropped \d+ samples .*the push stopped/.test(l)), handle.lines.join('\n'));
  });

  await t.test('stop() sends what is queued before it resolves', async () => {
    let release;
    const gate = new Promise((resolve) => (release = resolve));
    // The first answer waits until stop() is called: the readings taken
    // meanwhile are queued, and stop() must send them all.
    const r = await receiver();
    r.server.removeAllListeners('request');
    const seen = [];
    r.server.on('request', (req, res) => {
      const chunks = [];
      req.on('data', (c) => chunks.push(c));
      req.on('end', async () => {
        seen.push(Buffer.concat(chunks));
        if (seen.length === 1) await gate;
        res.writeHead(204).end();
      });
    });
    const handle = startPush({ url: r.url, interval: 0.05, stopTimeout: 10_000 });
    while (handle.stats().readings < 4) await new Promise((resolve) => setTimeout(resolve, 20));
    const stopping = stopPush(handle);
    release();
    const stats = await stopping;
    assert.equal(stats.dropped, 0, JSON.stringify(stats));
    assert.equal(stats.sent, stats.in);
    assert.equal(seen.length, stats.readings);
  });
});

// A name that was not valid UTF-8 reaches JavaScript with lone surrogates:
// written as such, the body would not be valid UTF-8 and the receiver would
// refuse every sample of the reading.
test('label values that are not well-formed are sent as valid UTF-8, with U+FFFD', () => {
  const { Encoder } = require('../../lib/push/remote-write.js');
  const families = new Map([
    ['node_filesystem_size_bytes', { values: [{ value: 1, labels: { mountpoint: '/mnt/caf\uDCE9', device: 'ok' } }, { value: 2, labels: { mountpoint: '/mnt/\uD83D\uDE00' } }] }],
  ]);
  const { body, samples } = new Encoder({ instance: 'host\uD800' }).body(families, 1000);
  assert.equal(samples, 2);
  const raw = Buffer.from(snappy.uncompress(body));
  // No surrogate in the bytes (0xED 0xA0 to 0xBF starts one in UTF-8); the
  // replacement character's own bytes in its place.
  assert.ok(!raw.some((b, i) => b === 0xed && raw[i + 1] >= 0xa0 && raw[i + 1] <= 0xbf), raw.toString('hex'));
  assert.ok(raw.includes(Buffer.from('/mnt/caf\uFFFD')) && raw.includes(Buffer.from('host\uFFFD')));
  const series = decode(body);
  assert.deepEqual(series.map((s) => s.labels), [
    { __name__: 'node_filesystem_size_bytes', device: 'ok', instance: 'host\uFFFD', mountpoint: '/mnt/caf\uFFFD' },
    { __name__: 'node_filesystem_size_bytes', instance: 'host\uFFFD', mountpoint: '/mnt/\uD83D\uDE00' },
  ]);
  assert.deepEqual(series.map((s) => s.samples), [[{ value: 1, timestamp: 1000 }], [{ value: 2, timestamp: 1000 }]]);
});

test("Retry-After is read as seconds or as an HTTP date, and bounded", () => {
  const { retryAfter } = require('../../lib/push/pusher.js');
  const inTwoMinutes = new Date(Date.now() + 120_000).toUTCString();
  const cases = [
    [undefined, undefined],
    ['0', 0],
    ['7', 7000],
    [' 7 ', 7000],
    ['86400', 300_000],
    ['Thu, 01 Jan 1970 00:00:00 GMT', 0],
    ['soon', undefined],
    ['-3', undefined],
  ];
  for (const [header, ms] of cases) assert.equal(retryAfter(header), ms, String(header));
  const date = retryAfter(inTwoMinutes);
  assert.ok(date > 100_000 && date <= 120_000, `${date}`);
});

test('push() refuses options it cannot use', () => {
  const cases = [
    [{}, /url must be an http or https URL/],
    [{ url: 'ftp://host/x' }, /url must be an http or https URL/],
    [{ url: 'http://127.0.0.1:1/', interval: 0 }, /interval must be a number above 0/],
    [{ url: 'http://127.0.0.1:1/', labels: { 'bad-name': 'x' } }, /"bad-name" is not a label name/],
    [{ url: 'http://127.0.0.1:1/', labels: { __name__: 'x' } }, /"__name__" is not a label name/],
    [{ url: 'http://127.0.0.1:1/', basicAuth: { username: 'u', passwordFile: '/nonexistent/password' } }, /cannot read the password file/],
  ];
  for (const [options, error] of cases) assert.throws(() => push(options), error, JSON.stringify(options));
});

// Credentials: basic authentication and a bearer token from files (read
// again on each request), and TLS verified against a CA file, from the
// configuration file and from the flags.
const openssl = spawnSync('openssl', ['version']).status === 0;

function makeCertificates() {
  const run = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  const key = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  run('req', '-x509', ...key, '-keyout', 'ca.key', '-out', 'ca.crt', '-days', '2', '-subj', '/CN=system-info push test CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
  fs.writeFileSync(path.join(dir, 'server.ext'), 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n');
  run('req', ...key, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=server');
  run('x509', '-req', '-in', 'server.csr', '-CA', 'ca.crt', '-CAkey', 'ca.key', '-CAcreateserial', '-out', 'server.crt', '-days', '2', '-extfile', 'server.ext');
  return { cert: fs.readFileSync(path.join(dir, 'server.crt')), key: fs.readFileSync(path.join(dir, 'server.key')) };
}

// `system-info push ARGS`, resolved once it has said where it pushes.
async function startCli(args) {
  const child = spawnServer(process.execPath, [CLI, 'push', ...args]);
  await waitForOutput(child, /pushing to \S+ every/);
  return child;
}

test('the command takes credentials from files and TLS from a CA file, in its configuration or its flags', { timeout: 180_000, skip: !openssl && 'the openssl command is not installed (.ci/run installs it)' }, async () => {
  const tls = makeCertificates();
  fs.writeFileSync(path.join(dir, 'password'), 's3cret\n');
  fs.writeFileSync(path.join(dir, 'token'), 'tok-1\n');
  const r = await receiver(() => ({}), { tls });
  const basic = `Basic ${Buffer.from('host-a:s3cret').toString('base64')}`;
  const cases = [
    ['configuration file, basic_auth', { config: `url: ${r.url}\nbasic_auth: { username: host-a, password_file: password }\ntls_config: { ca_file: ca.crt }\n` }, [], basic],
    ['configuration file, remote_write list, authorization', { config: `remote_write:\n  - url: ${r.url}\n    authorization: { credentials_file: token }\n    tls_config: { ca_file: ca.crt }\n` }, [], 'Bearer tok-1'],
    ['flags', null, ['--remote-write', r.url, '--username', 'host-a', '--password-file', path.join(dir, 'password'), '--ca-file', path.join(dir, 'ca.crt')], basic],
    ['flags over the file', { config: `url: ${r.url}\nbasic_auth: { username: host-a, password_file: password }\n` }, ['--bearer-token-file', path.join(dir, 'token'), '--ca-file', path.join(dir, 'ca.crt')], 'Bearer tok-1'],
  ];
  for (const [name, file, flags, expected] of cases) {
    const args = [...flags, '--interval', '0.2'];
    if (file) {
      const config = path.join(dir, 'push.yml');
      fs.writeFileSync(config, file.config);
      args.push('--config', config);
    }
    const from = r.requests.length;
    const child = await startCli(args);
    await r.until(from + 2);
    await stopServer(child);
    const got = r.requests.slice(from);
    assert.ok(got.every((q) => q.headers.authorization === expected), `${name}: ${got.map((q) => q.headers.authorization)}`);
  }
  // A rotated token is used without a restart.
  const child = await startCli(['--remote-write', r.url, '--bearer-token-file', path.join(dir, 'token'), '--ca-file', path.join(dir, 'ca.crt'), '--interval', '0.2']);
  await r.until(r.requests.length + 1);
  fs.writeFileSync(path.join(dir, 'token'), 'tok-2\n');
  const from = r.requests.length;
  await r.until(from + 2);
  await stopServer(child);
  assert.equal(r.requests.at(-1).headers.authorization, 'Bearer tok-2');

  // Without the CA the receiver's certificate is not trusted: retried and said so, never sent.
  const lost = await startCli(['--remote-write', r.url, '--interval', '0.2']);
  await waitForOutput(lost, /sending to \S+ failed: .*(self-signed|unable to verify|certificate)/i);
  await stopServer(lost);
});

test('the command refuses a bad command line or configuration with the reason', { timeout: 30_000 }, () => {
  const config = path.join(dir, 'bad.yml');
  const cases = [
    [['--interval', '1'], 1, /no receiver: give --remote-write URL/],
    [['--remote-write', 'http://127.0.0.1:1/', '--password', 'x'], 2, /--password would put a secret on the command line/],
    [['--remote-write', 'http://127.0.0.1:1/', '--bearer-token', 'x'], 2, /--bearer-token would put a secret on the command line/],
    [['--remote-write', 'http://127.0.0.1:1/', '--interval', '0'], 2, /--interval takes a number of seconds above 0/],
    [['--remote-write', 'http://127.0.0.1:1/', '--collect', 'bogus'], 2, /missing collector: bogus/],
    [['--remote-write', 'http://127.0.0.1:1/', '--label', 'novalue'], 2, /--label takes NAME=VALUE/],
    [['--remote-write', 'http://127.0.0.1:1/', '--username', 'u'], 2, /--username and --password-file go together/],
    [['--remote-write', 'http://127.0.0.1:1/', '--label', '__name__=x'], 1, /"__name__" is not a label name/],
    [['--config', config, '@url: http://127.0.0.1:1/\nbasic_auth: { username: u }\n'], 1, /basic_auth takes one of password and password_file/],
    [['--config', config, '@url: http://127.0.0.1:1/\nqueue_config: { capacity: 10 }\n'], 1, /unknown key queue_config\.capacity/],
    [['--config', config, '@url: http://127.0.0.1:1/\nbasic_auth: { username: u, password: p }\nbearer_token_file: t\n'], 1, /at most one of basic_auth, bearer_token_file/],
  ];
  for (const [args, status, error] of cases) {
    const text = args.find((a) => a.startsWith('@'));
    if (text) fs.writeFileSync(config, text.slice(1));
    const run = spawnSync(process.execPath, [CLI, 'push', ...args.filter((a) => a !== text)], { encoding: 'utf8', timeout: 10_000 });
    assert.equal(run.status, status, `${args.join(' ')}: ${run.stderr}`);
    assert.match(run.stderr, error, args.join(' '));
  }
});

test('the command keeps running against a receiver that answers 400 and one that is not there, and stops on SIGTERM', { timeout: 60_000 }, async () => {
  const r = await receiver(() => ({ status: 400 }));
  const port = await freePort();
  const refused = await startCli(['--remote-write', r.url, '--interval', '0.2']);
  const absent = await startCli(['--remote-write', `http://127.0.0.1:${port}/api/v1/write`, '--interval', '0.2', '--queue-seconds', '1']);
  await r.until(5);
  await waitForOutput(refused, /refused \d+ samples .* with 400.*: dropped; \d+ failed since the start/);
  await waitForOutput(absent, /sending to \S+ failed: connect ECONNREFUSED/);
  await waitForOutput(absent, /dropped \d+ samples .*the queue holds 5 readings/);
  assert.equal(refused.exitCode, null);
  assert.equal(absent.exitCode, null);
  // The failure counts travel in the samples: a later refused reading counts the earlier refusals.
  assert.ok(own(decode(r.requests.at(-1).body), 'prometheus_remote_storage_samples_failed_total') > 0);
  for (const child of [refused, absent]) {
    const how = await stopServer(child);
    assert.deepEqual(how, { code: 0, signal: null }, child.output);
    assert.match(child.output, /stopped: \d+ samples sent, \d+ refused, \d+ dropped/);
  }
});

// ---------------------------------------------------------------- real receivers

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A receiver on a fixed loopback port and storage folder, so that it can
// be stopped and started again on both.
const RECEIVERS = {
  Prometheus: {
    binaries: prometheusBinaries,
    missing: prometheusMissing,
    async start(binaries, port, data) {
      const config = path.join(data, '..', 'prometheus.yml');
      fs.writeFileSync(config, 'global: { scrape_interval: 1m }\n');
      const child = spawnServer(binaries.prometheus, [
        `--config.file=${config}`,
        `--storage.tsdb.path=${data}`,
        `--web.listen-address=127.0.0.1:${port}`,
        '--web.enable-remote-write-receiver',
      ]);
      await waitForOutput(child, /Server is ready to receive web requests/, 30_000);
      return child;
    },
    flush: async () => {},
  },
  VictoriaMetrics: {
    binaries: victoriaMetricsBinaries,
    missing: victoriaMetricsMissing,
    async start(binaries, port, data) {
      const child = spawnServer(binaries.victoriaMetrics, [
        `-storageDataPath=${data}`,
        `-httpListenAddr=127.0.0.1:${port}`,
        // Answer queries with what has just arrived.
        '-search.latencyOffset=0s',
        '-search.disableCache',
      ]);
      await waitForOutput(child, /starting http server at http:\/\/127\.0\.0\.1:\d+/, 30_000);
      return child;
    },
    // What has arrived is searchable once flushed.
    flush: async (port) => {
      await fetch(`http://127.0.0.1:${port}/internal/force_flush`).catch(() => {});
    },
  },
};

async function query(port, expr) {
  const url = new URL(`http://127.0.0.1:${port}/api/v1/query`);
  url.searchParams.set('query', expr);
  const body = await (await fetch(url)).json();
  if (body.status !== 'success') throw new Error(`${expr}: ${JSON.stringify(body)}`);
  return body.data.result;
}

// Polls `expr` until `ok(result)`, for at most `ms`.
async function queryUntil(receiver, port, expr, ok, ms = 30_000) {
  const deadline = Date.now() + ms;
  let result;
  while (Date.now() < deadline) {
    await receiver.flush(port);
    result = await query(port, expr).catch(() => undefined);
    if (result && ok(result)) return result;
    await sleep(500);
  }
  throw new Error(`${expr}: ${JSON.stringify(result)} after ${ms} ms`);
}

for (const [name, receiverOf] of Object.entries(RECEIVERS)) {
  const binaries = receiverOf.binaries();
  test(`${name} receives the push: the figures of a counters read beside it, with the labels given, and nothing of a 10 s outage lost`, { timeout: 180_000, skip: !binaries && receiverOf.missing() }, async () => {
    const scratch = fs.mkdtempSync(path.join(dir, `${name}-`));
    const data = path.join(scratch, 'data');
    const port = await freePort();
    let server = await receiverOf.start(binaries, port, data);
    const job = `push-${name.toLowerCase()}`;
    const before = readCounters(['memory', 'cpu']);
    const pusher = await startCli(['--remote-write', `http://127.0.0.1:${port}/api/v1/write`, '--interval', '1', '--label', `job=${job}`, '--label', 'zone=a']);
    const selector = `{job="${job}"}`;
    const [mem] = await queryUntil(receiverOf, port, `count_over_time(node_memory_MemTotal_bytes${selector}[5m])`, (r) => r.length === 1 && Number(r[0].value[1]) >= 3);
    assert.deepEqual(mem.metric, { instance: os.hostname(), job, zone: 'a' });
    const [memTotal] = await query(port, `node_memory_MemTotal_bytes${selector}`);
    const [switches] = await query(port, `node_context_switches_total${selector}`);
    const after = readCounters(['memory', 'cpu']);
    assert.equal(Number(memTotal.value[1]), after.memory.MemTotal);
    assert.equal(before.memory.MemTotal, after.memory.MemTotal);
    const pushed = Number(switches.value[1]);
    assert.ok(before.cpu.contextSwitches <= pushed && pushed <= after.cpu.contextSwitches, `${before.cpu.contextSwitches} <= ${pushed} <= ${after.cpu.contextSwitches}`);
    assert.deepEqual(switches.metric, { __name__: 'node_context_switches_total', instance: os.hostname(), job, zone: 'a' });

    // The receiver away for 10 s, then back on the same storage.
    await stopServer(server);
    const away = Date.now();
    await sleep(10_000);
    const back = Date.now();
    server = await receiverOf.start(binaries, port, data);
    // Once the readings of the outage and a few after it have arrived, the
    // pushed times cover the window at the interval, in order.
    await queryUntil(receiverOf, port, `node_time_seconds${selector}`, (r) => r.length === 1 && Number(r[0].value[1]) * 1000 > back + 3000);
    const window = Math.ceil((Date.now() - away) / 1000) + 5;
    const [raw] = await query(port, `node_time_seconds${selector}[${window}s]`);
    const stamps = raw.values.map(([t]) => Number(t) * 1000);
    const inWindow = stamps.filter((t) => t >= away && t <= back);
    assert.ok(inWindow.length >= 8, `${inWindow.length} samples in the ${back - away} ms away: ${stamps.join()}`);
    for (let i = 1; i < stamps.length; i++) {
      assert.ok(stamps[i] - stamps[i - 1] <= 2500, `a gap from ${stamps[i - 1]} to ${stamps[i]}`);
    }
    const [retried] = await query(port, `prometheus_remote_storage_samples_retried_total${selector}`);
    const [dropped] = await query(port, `prometheus_remote_storage_samples_dropped_total${selector}`);
    assert.ok(Number(retried.value[1]) > 0, JSON.stringify(retried));
    assert.equal(Number(dropped.value[1]), 0);
    assert.match(pusher.output, /sending to \S+ failed/);
    assert.match(pusher.output, /takes samples again/);
    assert.doesNotMatch(pusher.output, /dropped \d+ samples/);
    await stopServer(pusher);
    await stopServer(server);
  });
}

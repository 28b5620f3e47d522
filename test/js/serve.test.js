'use strict';

// `system-info serve` and the handler under it: /metrics and nothing else,
// clients that go away, a port already taken, a command line it refuses,
// and a clean end on SIGTERM and SIGINT.

const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const net = require('node:net');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const prometheus = require('../../lib/exporters/prometheus/index.js');
const { parseExposition, spawnServer, stopServer, stopAllServers, waitForOutput, startServe } = require('./exposition.js');
const { unlessEmulated, EMULATOR_PROC_SELF } = require('./helpers.js');

const CLI = path.join(__dirname, '..', '..', 'bin', 'system-info.js');

test.after(stopAllServers);

function request(port, method, urlPath) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: urlPath, agent: false }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (d) => (body += d));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('serve answers /metrics and refuses every other path and method', unlessEmulated(EMULATOR_PROC_SELF), async () => {
  const { port } = await startServe();
  const ok = await request(port, 'GET', '/metrics');
  assert.equal(ok.status, 200);
  assert.equal(ok.type, prometheus.contentType);
  const { series } = parseExposition(ok.body);
  assert.ok(series.get('node_boot_time_seconds') > 0);
  assert.ok(series.get('process_resident_memory_bytes') > 0);
  const cases = [
    ['GET', '/metrics?debug=1', 200],
    ['HEAD', '/metrics', 200],
    ['GET', '/', 200],
    ['GET', '/metrics/', 404],
    ['GET', '/metricsx', 404],
    ['GET', '/../metrics', 404],
    ['GET', '/%6detrics', 404],
    ['POST', '/metrics', 405],
    ['DELETE', '/metrics', 405],
  ];
  for (const [method, urlPath, status] of cases) {
    const res = await request(port, method, urlPath);
    assert.equal(res.status, status, `${method} ${urlPath}`);
    if (method === 'HEAD') assert.equal(res.body, '');
  }
});

test('clients that close mid-request or mid-response, or send garbage, do not stop the server', async () => {
  const { child, port } = await startServe();
  const rounds = [
    // Sends the request and goes away before the answer.
    (socket) => socket.end('GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n', () => socket.destroy()),
    // Reads the first bytes of the answer, then goes away.
    (socket) => {
      socket.write('GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n');
      socket.once('data', () => socket.destroy());
    },
    // Half a request.
    (socket) => socket.end('GET /met'),
    // Not HTTP at all.
    (socket) => socket.end('\x00\xff\r\n\r\n\x16\x03\x01'),
  ];
  for (let i = 0; i < 20; i++) {
    for (const round of rounds) {
      await new Promise((resolve) => {
        const socket = net.connect(port, '127.0.0.1', () => round(socket));
        // What the server answers (a 400 to garbage) is read and dropped.
        socket.resume();
        socket.on('error', () => {});
        socket.on('close', resolve);
      });
    }
  }
  const res = await request(port, 'GET', '/metrics');
  assert.equal(res.status, 200);
  assert.ok(parseExposition(res.body).series.get('node_boot_time_seconds') > 0);
  assert.equal(child.exitCode, null, child.output);
});

test('a port already in use is one clear line and a non-zero exit', async () => {
  const taken = net.createServer();
  await new Promise((resolve) => taken.listen(0, '127.0.0.1', resolve));
  const { port } = taken.address();
  try {
    const run = spawnSync(process.execPath, [CLI, 'serve', '--listen', `127.0.0.1:${port}`], { encoding: 'utf8', timeout: 20_000 });
    assert.equal(run.status, 1);
    assert.equal(run.stderr, `system-info serve: 127.0.0.1:${port} is already in use\n`);
    assert.equal(run.stdout, '');
  } finally {
    taken.close();
  }
});

test('a command line serve refuses exits 2 with its usage', () => {
  for (const args of [['--listen'], ['--listen', 'nowhere'], ['--listen', '127.0.0.1:70000'], ['--bogus'], ['--collector.netdev.device-exclude=(']]) {
    const run = spawnSync(process.execPath, [CLI, 'serve', ...args], { encoding: 'utf8', timeout: 20_000 });
    assert.equal(run.status, 2, args.join(' '));
    assert.match(run.stderr, /^system-info serve: .*\nusage: system-info serve/, args.join(' '));
  }
});

test('--listen takes HOST:PORT, [IPv6]:PORT and :PORT, and the loopback address by default', () => {
  const { parseListen } = require('../../bin/serve.js');
  const cases = [
    ['127.0.0.1:9101', { host: '127.0.0.1', port: 9101 }],
    ['0.0.0.0:80', { host: '0.0.0.0', port: 80 }],
    ['[::1]:9101', { host: '::1', port: 9101 }],
    [':9200', { host: '127.0.0.1', port: 9200 }],
    ['9200', { host: '127.0.0.1', port: 9200 }],
    ['localhost:0', { host: 'localhost', port: 0 }],
    ['host:65536', null],
    ['host:', null],
    ['host:port', null],
    ['::1:9101', null],
    ['', null],
  ];
  for (const [text, expected] of cases) assert.deepEqual(parseListen(text), expected, text);
});

test('SIGTERM and SIGINT end serve cleanly', async () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    const { child, port } = await startServe();
    // A keep-alive connection held open must not keep the server up.
    const agent = new http.Agent({ keepAlive: true });
    await new Promise((resolve, reject) =>
      http.get({ host: '127.0.0.1', port, path: '/metrics', agent }, (res) => res.resume().on('end', resolve)).on('error', reject),
    );
    process.kill(child.pid, signal);
    const how = await Promise.race([child.exited, new Promise((resolve) => setTimeout(() => resolve('still running'), 10_000))]);
    agent.destroy();
    if (how === 'still running') await stopServer(child);
    assert.deepEqual(how, { code: 0, signal: null }, `${signal}: ${child.output}`);
  }
});

test('serve listens on the loopback address unless told otherwise', async () => {
  const child = spawnServer(process.execPath, [CLI, 'serve', '--listen', ':0']);
  const [, host] = await waitForOutput(child, /metrics at http:\/\/([^/]+):\d+\/metrics/);
  assert.equal(host, '127.0.0.1');
  await stopServer(child);
});

test('the handler answers 500 when a read fails or its record is unusable, and the next scrape is whole', async () => {
  // Read through the worker pool by default, on the calling thread with
  // synchronous: true (as serve reads); each way through its own module.
  const ways = [
    [{}, require('../../lib/counters/off-thread.js'), (f) => () => Promise.resolve().then(f)],
    [{ synchronous: true }, require('../../lib/counters/index.js'), (f) => f],
  ];
  for (const [options, readers, wrap] of ways) {
    const original = readers.readCounters;
    const server = http.createServer(prometheus.handler(options));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const { port } = server.address();
    try {
      const failures = [
        [() => { throw new Error('worker gone'); }, /worker gone/],
        [() => ({ cpu: { cpus: null } }), /Reading the counters failed/],
      ];
      for (const [read, message] of failures) {
        readers.readCounters = wrap(read);
        const res = await request(port, 'GET', '/metrics');
        assert.equal(res.status, 500, JSON.stringify(options));
        assert.match(res.body, message);
      }
      readers.readCounters = original;
      // Prometheus pairs scrape at once: every answer whole.
      const answers = await Promise.all(Array.from({ length: 30 }, () => request(port, 'GET', '/metrics')));
      for (const res of answers) {
        assert.equal(res.status, 200);
        assert.ok(parseExposition(res.body).series.get('node_boot_time_seconds') > 0);
      }
    } finally {
      readers.readCounters = original;
      server.close();
    }
  }
});

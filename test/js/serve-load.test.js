'use strict';

// `system-info serve` under load and bad clients, on loopback: pipelined
// floods and clients that never read their answers stay bounded in memory
// while other scrapes are answered, requests that arrive together share
// one reading, --web.max-requests answers 503 beyond its bound, and SIGTERM
// during a backlog of pipelined requests ends after the answer under way.
// Every client here is bounded in count and time and closed at the end.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');

const { stopAllServers, stopServer, startServe } = require('./exposition.js');
const { unlessEmulated } = require('./helpers.js');

// Floods under an emulated processor measure the emulator.
const NATIVE = unlessEmulated('floods of requests are slowed by the emulator beyond their bounds');

test.after(stopAllServers);

const REQUEST = 'GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n';

function rssMiB(pid) {
  return Number(/^VmRSS:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
}

// A socket that sends `count` pipelined scrapes at once and reads nothing
// unless `read`; destroyed by the caller (or after `ms`).
function flood(port, count, { read = false, ms = 30_000 } = {}) {
  const socket = net.connect(port, '127.0.0.1');
  socket.received = 0;
  socket.on('error', () => {});
  socket.on('connect', () => socket.write(REQUEST.repeat(count)));
  if (read) socket.on('data', (d) => (socket.received += d.length));
  else socket.pause();
  const timer = setTimeout(() => socket.destroy(), ms);
  socket.on('close', () => clearTimeout(timer));
  return socket;
}

// The answers of one connection, split: [{ status, headers, body }].
function splitAnswers(raw) {
  const answers = [];
  let at = 0;
  while (at < raw.length) {
    const end = raw.indexOf('\r\n\r\n', at);
    if (end < 0) break;
    const head = raw.subarray(at, end).toString('latin1');
    const length = Number(/^content-length: (\d+)/im.exec(head)?.[1] ?? 0);
    if (end + 4 + length > raw.length) break;
    answers.push({ status: Number(head.slice(9, 12)), head, body: raw.subarray(end + 4, end + 4 + length).toString('utf8') });
    at = end + 4 + length;
  }
  return { answers, rest: raw.length - at };
}

// `count` pipelined requests on one connection, every answer read.
function pipelined(port, count, ms = 20_000) {
  return new Promise((resolve) => {
    const chunks = [];
    const socket = net.connect(port, '127.0.0.1', () => socket.write(REQUEST.repeat(count)));
    const timer = setTimeout(() => socket.destroy(), ms);
    socket.on('error', () => {});
    socket.on('data', (d) => {
      chunks.push(d);
      if (splitAnswers(Buffer.concat(chunks)).answers.length >= count) socket.destroy();
    });
    socket.on('close', () => {
      clearTimeout(timer);
      resolve(splitAnswers(Buffer.concat(chunks)).answers);
    });
  });
}

async function scrape(port) {
  const res = await fetch(`http://127.0.0.1:${port}/metrics`, { signal: AbortSignal.timeout(10_000) });
  return { status: res.status, body: await res.text() };
}

// The server runs with the sanitizer runtime preloaded (test/sanitized/js.sh).
const SANITIZED = /libclang_rt\.asan/.test(process.env.LD_PRELOAD ?? '');

test('pipelined floods and clients that never read stay bounded, and others are answered', { ...NATIVE, timeout: 120_000 }, async (t) => {
  const { child, port } = await startServe();
  await scrape(port);
  const start = rssMiB(child.pid);
  const sockets = [];
  try {
    // Forty sockets of 2,000 pipelined scrapes each, reading their answers,
    // and ten that send as many and never read.
    for (let i = 0; i < 40; i++) sockets.push(flood(port, 2000, { read: true }));
    for (let i = 0; i < 10; i++) sockets.push(flood(port, 2000));
    let peak = 0;
    for (let round = 0; round < 10; round++) {
      const { status, body } = await scrape(port);
      assert.equal(status, 200, `round ${round}`);
      assert.match(body, /^node_boot_time_seconds \d/m);
      peak = Math.max(peak, rssMiB(child.pid));
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    // The floods were being answered meanwhile.
    const answered = sockets.slice(0, 40).reduce((n, s) => n + s.received, 0);
    assert.ok(answered > 1_000_000, `${answered} bytes answered to the floods`);
    // Each connection holds one slice of requests and one answer: a few
    // dozen MiB over its start for fifty of them (it was 600 to 800 MiB
    // when every parsed request held its own answer).
    // AddressSanitizer keeps freed memory in quarantine (256 MiB by
    // default), so under it resident memory says nothing of what is held.
    if (SANITIZED) t.diagnostic(`resident ${start.toFixed(0)} to ${peak.toFixed(0)} MiB under AddressSanitizer: not checked`);
    else assert.ok(peak - start < 150, `resident ${start.toFixed(0)} MiB at the start, ${peak.toFixed(0)} MiB at the peak`);
  } finally {
    for (const s of sockets) s.destroy();
  }
  const { status } = await scrape(port);
  assert.equal(status, 200);
  assert.equal(child.exitCode, null, child.output);
});

test('requests that arrive together share one reading and its body', { ...NATIVE, timeout: 60_000 }, async () => {
  const { port } = await startServe();
  await scrape(port);
  // Pipelined on one connection: answered one after the other, several
  // from each reading.
  const answers = await pipelined(port, 200);
  assert.equal(answers.length, 200);
  assert.ok(answers.every((a) => a.status === 200));
  const distinct = new Set(answers.map((a) => a.body)).size;
  assert.ok(distinct <= 150, `${distinct} different bodies for 200 pipelined answers`);
  // On many connections at once.
  const bodies = await Promise.all(Array.from({ length: 30 }, () => pipelined(port, 1)));
  const concurrent = new Set(bodies.map(([a]) => a.body)).size;
  assert.ok(concurrent <= 20, `${concurrent} different bodies for 30 scrapes at once`);
});

test('--web.max-requests answers 503 beyond its bound, 0 sets none', { ...NATIVE, timeout: 60_000 }, async () => {
  for (const [max, expected] of [['2', 503], ['0', 200]]) {
    const { child, port } = await startServe(['--web.max-requests', max]);
    await scrape(port);
    // Two clients that never read: once the kernel's buffers are full, each
    // holds an answer under way.
    const stuck = [flood(port, 3000), flood(port, 3000)];
    try {
      let status;
      for (let i = 0; i < 50; i++) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        ({ status } = await scrape(port));
        if (status === expected && (expected === 503 || i >= 10)) break;
      }
      assert.equal(status, expected, `--web.max-requests ${max}`);
    } finally {
      for (const s of stuck) s.destroy();
    }
    // Freed when the stuck clients go.
    let after;
    for (let i = 0; i < 50 && after !== 200; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      ({ status: after } = await scrape(port));
    }
    assert.equal(after, 200);
    await stopServer(child);
  }
});

test('SIGTERM during a backlog of pipelined requests ends after the answer under way', { ...NATIVE, timeout: 60_000 }, async () => {
  const { child, port } = await startServe();
  const chunks = [];
  const closed = new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(REQUEST.repeat(5000)));
    socket.on('error', () => {});
    let signalled = false;
    socket.on('data', (d) => {
      chunks.push(d);
      if (!signalled) {
        signalled = true;
        process.kill(child.pid, 'SIGTERM');
      }
    });
    socket.on('close', resolve);
    setTimeout(() => socket.destroy(), 30_000).unref();
  });
  const how = await child.exited;
  await closed;
  assert.deepEqual(how, { code: 0, signal: null }, child.output);
  const { answers, rest } = splitAnswers(Buffer.concat(chunks));
  // Every answer whole, none cut; the backlog not answered.
  assert.equal(rest, 0, 'no answer cut short');
  assert.ok(answers.length >= 1 && answers.length < 5000, `${answers.length} answers`);
  assert.ok(answers.every((a) => a.status === 200 && /^# EOF|node_boot_time_seconds/m.test(a.body)));
});

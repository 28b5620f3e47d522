'use strict';

// `system-info serve` under load, on loopback (figures, not pass or fail):
//   concurrent  scrape latency, median and p99, with 1, 10 and 200 scrapers
//               each on its own kept-alive connection scraping back to back
//               for 5 s (503 answers counted apart)
//   gzip        bytes on the wire of one scrape, plain and gzip, in the
//               text format and in OpenMetrics
//   attacks     resident memory of serve before and during 40 sockets that
//               flood pipelined scrapes (reading their answers) and 10 that
//               send them and never read, with the latency of a scrape
//               made meanwhile
// `node bench/serve-load.js [--max-requests N]`; the server is stopped by
// its pid, every client is closed, and nothing runs past its deadline.

const http = require('node:http');
const net = require('node:net');
const fs = require('node:fs');

const { stopAllServers, startServe } = require('../test/js/exposition.js');

const DURATION_MS = 5000;
const REQUEST = 'GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n';

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

function rssMiB(pid) {
  return Number(/^VmRSS:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
}

function scrape(agent, port, headers = {}) {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    const req = http.get({ host: '127.0.0.1', port, path: '/metrics', agent, headers, timeout: 10_000 }, (res) => {
      let bytes = 0;
      res.on('data', (d) => (bytes += d.length));
      res.on('end', () => resolve({ status: res.statusCode, ms: Number(process.hrtime.bigint() - start) / 1e6, bytes }));
    });
    req.on('timeout', () => req.destroy(new Error('timed out')));
    req.on('error', reject);
  });
}

async function concurrent(port, scrapers) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: scrapers });
  const times = [];
  let refused = 0;
  const deadline = Date.now() + DURATION_MS;
  await Promise.all(
    Array.from({ length: scrapers }, async () => {
      while (Date.now() < deadline) {
        const r = await scrape(agent, port);
        if (r.status === 200) times.push(r.ms);
        else refused++;
      }
    }),
  );
  agent.destroy();
  const ms = (x) => x.toFixed(2);
  console.log(
    `concurrent ${String(scrapers).padStart(3)} scrapers: median ${ms(quantile(times, 0.5))} ms, p99 ${ms(quantile(times, 0.99))} ms over ${times.length} answers` +
      (refused ? `, ${refused} answered 503` : ''),
  );
}

async function wire(port) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const row = [];
  for (const [name, accept] of [['text', 'text/plain'], ['OpenMetrics', 'application/openmetrics-text;version=1.0.0']]) {
    const plain = await scrape(agent, port, { Accept: accept });
    const gzip = await scrape(agent, port, { Accept: accept, 'Accept-Encoding': 'gzip' });
    row.push(`${name} ${plain.bytes} bytes, gzip ${gzip.bytes} bytes (${(plain.bytes / gzip.bytes).toFixed(1)}x)`);
  }
  agent.destroy();
  console.log(`gzip       ${row.join('; ')}`);
}

const ATTACKERS = `
  const net = require('node:net');
  const [port, ms] = process.argv.slice(1).map(Number);
  const sockets = [];
  for (let i = 0; i < 50; i++) {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(${JSON.stringify(REQUEST)}.repeat(2000)));
    socket.on('error', () => {});
    if (i < 40) socket.on('data', () => {}); else socket.pause();
    sockets.push(socket);
  }
  setTimeout(() => { for (const s of sockets) s.destroy(); }, ms);
`;

async function attacks(port, pid) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  await scrape(agent, port);
  const before = rssMiB(pid);
  // The attackers in a process of their own (stopped by its pid), so that
  // reading their answers does not slow this process's probe.
  const { spawnServer, stopServer } = require('../test/js/exposition.js');
  const attackers = spawnServer(process.execPath, ['-e', ATTACKERS, String(port), String(DURATION_MS + 2000)]);
  await new Promise((resolve) => setTimeout(resolve, 200));
  let peak = 0;
  const times = [];
  const deadline = Date.now() + DURATION_MS;
  while (Date.now() < deadline) {
    const r = await scrape(agent, port);
    times.push(r.ms);
    peak = Math.max(peak, rssMiB(pid));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await stopServer(attackers);
  agent.destroy();
  if (process.env.SERVE_TIMES) console.log(times.map((t) => t.toFixed(1)).join(' '));
  console.log(
    `attacks    resident ${before.toFixed(0)} MiB before, at most ${peak.toFixed(0)} MiB under 40 pipelining sockets and 10 that never read; ` +
      `a scrape meanwhile: median ${quantile(times, 0.5).toFixed(2)} ms, worst ${Math.max(...times).toFixed(2)} ms (${times.length} scrapes)`,
  );
}

(async () => {
  const at = process.argv.indexOf('--max-requests');
  const args = at > 0 ? ['--web.max-requests', process.argv[at + 1]] : [];
  const { child, port } = await startServe(args);
  if (!process.env.SERVE_TIMES) {
    for (const n of [1, 10, 200]) await concurrent(port, n);
    await wire(port);
  }
  await attacks(port, child.pid);
  await stopAllServers();
})().catch(async (err) => {
  console.error(err);
  await stopAllServers();
  process.exitCode = 1;
});

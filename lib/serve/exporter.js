'use strict';

// The HTTP side of `system-info serve`: routes, content negotiation (the
// Prometheus text format or OpenMetrics, gzip or not), one reading shared
// by the requests that arrive while it is under way, a bound on the
// requests answered at once, basic authentication and TLS from the web
// configuration, answers to malformed requests, and a stop that finishes
// the answers under way.

const http = require('node:http');
const https = require('node:https');
const zlib = require('node:zlib');

const { Connection } = require('./connection.js');
const { basicAuth } = require('./basic-auth.js');
const {
  collectParameter,
  contentType: TEXT_TYPE,
  openMetricsContentType: OPENMETRICS_TYPE,
} = require('../exporters/prometheus/index.js');

const PLAIN = 'text/plain; charset=utf-8';

// The server's timeouts, in milliseconds. A scraper sends its whole request
// at once and reads its answer at once; these only ever end clients that
// hold a connection without using it.
const TIMEOUTS = {
  headers: 10_000, // from the first byte of a request to the end of its headers
  request: 30_000, // from the first byte of a request to its end
  keepAlive: 65_000, // an idle kept-alive connection (Prometheus scrapes every 15 s to 1 min)
  idle: 60_000, // a connection on which nothing moves while it is answered (a client that stopped reading)
  handshake: 10_000, // a TLS handshake
  stop: 10_000, // after SIGTERM, for the answers under way
};
const MAX_HEADER_BYTES = 16 * 1024;

const LANDING = Buffer.from(
  '<!DOCTYPE html>\n<html lang="en">\n<head><meta charset="utf-8"><title>system-info serve</title></head>\n' +
    '<body>\n<h1>system-info serve</h1>\n<p>A Prometheus exporter of this host\'s counters.</p>\n' +
    '<p><a href="/metrics">Metrics</a></p>\n</body>\n</html>\n',
);

// Answers to requests the parser refuses, written on the socket as they
// are: no request object exists for them.
const REFUSALS = {
  HPE_HEADER_OVERFLOW: [431, 'Request Header Fields Too Large', `The request's headers exceed ${MAX_HEADER_BYTES} bytes.`],
  HPE_CHUNK_EXTENSIONS_OVERFLOW: [413, 'Content Too Large', 'The request body is too large.'],
  ERR_HTTP_REQUEST_TIMEOUT: [408, 'Request Timeout', 'The request did not arrive in time.'],
};
const MALFORMED = [400, 'Bad Request', 'The request is not valid HTTP/1.1.'];

function rawAnswer([status, reason, text]) {
  const body = `${text}\n`;
  return `HTTP/1.1 ${status} ${reason}\r\nContent-Type: ${PLAIN}\r\nContent-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`;
}

// The q value of each media range or coding of an Accept-style header.
function qualities(header) {
  const out = [];
  if (!header) return out;
  for (const part of header.split(',')) {
    const [name, ...params] = part.split(';');
    let q = 1;
    const attributes = {};
    for (const p of params) {
      const eq = p.indexOf('=');
      if (eq < 0) continue;
      const k = p.slice(0, eq).trim().toLowerCase();
      const v = p.slice(eq + 1).trim();
      if (k === 'q') q = Number(v);
      else attributes[k] = v;
    }
    if (Number.isFinite(q)) out.push({ name: name.trim().toLowerCase(), q, attributes });
  }
  return out;
}

// OpenMetrics when the scraper ranks it at least as high as the text
// format, which stays the answer to everything else.
function wantsOpenMetrics(accept) {
  let om = 0;
  let text = 0;
  for (const { name, q } of qualities(accept)) {
    if (name === 'application/openmetrics-text') om = Math.max(om, q);
    else if (name === 'text/plain' || name === 'text/*' || name === '*/*') text = Math.max(text, q);
  }
  return om > 0 && om >= text;
}

function acceptsGzip(acceptEncoding) {
  let gzip;
  let any;
  for (const { name, q } of qualities(acceptEncoding)) {
    if (name === 'gzip' || name === 'x-gzip') gzip = Math.max(gzip ?? 0, q);
    else if (name === '*') any = q;
  }
  return (gzip ?? any ?? 0) > 0;
}

// scraper: { read(), text(record), openMetrics(record), choose(names), key } (lib/exporters/prometheus/index.js).
// options: { maxRequests, tls: { options, clientAuth } | null, users, headers, log }
function createExporter(scraper, options = {}) {
  const maxRequests = options.maxRequests ?? 40;
  const extraHeaders = options.headers ?? {};
  const check = options.users ? basicAuth(options.users) : null;
  const log = options.log ?? ((line) => process.stderr.write(`${line}\n`));
  const secure = options.tls ?? null;

  const serverOptions = {
    maxHeaderSize: MAX_HEADER_BYTES,
    headersTimeout: TIMEOUTS.headers,
    requestTimeout: TIMEOUTS.request,
    keepAliveTimeout: TIMEOUTS.keepAlive,
    connectionsCheckingInterval: 1000,
    noDelay: true,
  };
  const server = secure
    ? https.createServer({ ...serverOptions, ...secure.options, handshakeTimeout: TIMEOUTS.handshake })
    : http.createServer(serverOptions);
  server.keepAliveTimeout = TIMEOUTS.keepAlive;
  server.timeout = TIMEOUTS.idle;

  // Every connection reaches the HTTP server through a Connection, which
  // feeds its parser one request at a time.
  const connections = new Set();
  const event = secure ? 'secureConnection' : 'connection';
  const [httpListener] = server.listeners(event);
  server.removeListener(event, httpListener);
  server.on(event, (socket) => {
    if (secure && !clientCertificateAccepted(secure.clientAuth, socket)) {
      socket.destroy();
      return;
    }
    const conn = new Connection(socket);
    conn.queue = [];
    conn.busy = false;
    conn.refusal = undefined;
    connections.add(conn);
    conn.on('close', () => {
      connections.delete(conn);
      conn.queue.length = 0;
    });
    if (stopping) conn.destroy();
    else httpListener.call(server, conn);
  });

  server.on('clientError', (err, conn) => {
    const answer = REFUSALS[err.code] ?? (typeof err.code === 'string' && err.code.startsWith('HPE_') ? MALFORMED : null);
    if (!answer || !(conn instanceof Connection) || !conn.writable) {
      conn.destroy();
    } else if (conn.busy) {
      // After the answer under way (a malformed request pipelined behind a
      // good one); nothing more is read from this connection.
      conn.refusal = rawAnswer(answer);
      conn.queue.length = 0;
    } else {
      conn.endSoon(rawAnswer(answer));
    }
  });

  // ---------------------------------------------------------- the reading

  // One reading and what was rendered of it, kept until the requests that
  // arrived while it was made have been taken in: the reading is made on
  // this thread, so those requests are parsed in the next turn of the event
  // loop; the second setImmediate runs after that turn's I/O.
  // A collect[] choice has a reading of its own, of the groups it needs.
  const current = new Map();
  let readings = 0;
  function currentReading(chosen) {
    let reading = current.get(chosen.key);
    if (reading === undefined) {
      const r = { counters: null, error: null, bodies: new Map() };
      try {
        r.counters = chosen.read();
      } catch (err) {
        r.error = err;
      }
      readings++;
      reading = r;
      current.set(chosen.key, r);
      setImmediate(() => setImmediate(() => current.get(chosen.key) === r && current.delete(chosen.key)));
    }
    return reading;
  }

  // { type, encoding, body } of the current reading of a choice in one
  // format and encoding, rendered once; null with the error when it cannot be.
  function scrapeBody(chosen, openMetrics, gzip) {
    const r = currentReading(chosen);
    if (r.error) return { error: r.error };
    const key = (openMetrics ? 2 : 0) + (gzip ? 1 : 0);
    let answer = r.bodies.get(key);
    if (answer === undefined) {
      try {
        const plainKey = openMetrics ? 2 : 0;
        let plain = r.bodies.get(plainKey);
        if (plain === undefined) {
          const text = openMetrics ? chosen.openMetrics(r.counters) : chosen.text(r.counters);
          plain = { type: openMetrics ? OPENMETRICS_TYPE : TEXT_TYPE, encoding: undefined, body: Buffer.from(text, 'utf8') };
          r.bodies.set(plainKey, plain);
        }
        answer = gzip ? { type: plain.type, encoding: 'gzip', body: zlib.gzipSync(plain.body, { level: 1 }) } : plain;
      } catch (err) {
        answer = { error: err };
      }
      r.bodies.set(key, answer);
    }
    return answer;
  }

  // ---------------------------------------------------------- requests

  let inFlight = 0;
  let stopping = false;

  function send(req, res, status, headers, body) {
    if (res.destroyed || res.writableEnded) return;
    res.writeHead(status, { ...extraHeaders, ...headers, 'Content-Length': body.length });
    res.end(req.method === 'HEAD' ? undefined : body);
  }

  function sendText(req, res, status, text, headers = {}) {
    send(req, res, status, { 'Content-Type': PLAIN, ...headers }, Buffer.from(`${text}\n`, 'utf8'));
  }

  server.on('request', (req, res) => {
    const conn = req.socket;
    if (conn.busy) {
      conn.queue.push([req, res]);
      return;
    }
    answer(conn, req, res);
  });

  function answer(conn, req, res) {
    conn.busy = true;
    conn.hold();
    res.once('close', () => {
      conn.busy = false;
      if (stopping || conn.destroyed || conn.refusal) {
        conn.queue.length = 0;
        if (!conn.destroyed) conn.endSoon(conn.refusal);
        return;
      }
      // The next pipelined request in a later turn of the event loop: an
      // answer the kernel takes at once completes at once, and a chain of
      // them would keep every other client waiting.
      if (conn.queue.length === 0) conn.release();
      else setImmediate(() => !conn.destroyed && conn.queue.length > 0 && answer(conn, ...conn.queue.shift()));
    });
    if (stopping) res.shouldKeepAlive = false;
    route(req, res);
  }

  function route(req, res) {
    const path = (req.url ?? '').split('?', 1)[0];
    const metrics = path === '/metrics';
    if (!metrics && path !== '/') {
      sendText(req, res, 404, 'Not found: the metrics are at /metrics');
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      sendText(req, res, 405, 'Method not allowed', { Allow: 'GET, HEAD' });
      return;
    }
    if (maxRequests > 0 && inFlight >= maxRequests) {
      sendText(req, res, 503, `Limit of concurrent requests reached (${maxRequests}), try again later.`);
      return;
    }
    inFlight++;
    res.once('close', () => inFlight--);
    if (check === null) {
      respond(req, res, metrics);
      return;
    }
    check(req.headers.authorization).then((ok) => {
      if (ok) respond(req, res, metrics);
      else sendText(req, res, 401, 'Unauthorized', { 'WWW-Authenticate': 'Basic' });
    });
  }

  function respond(req, res, metrics) {
    if (!metrics) {
      send(req, res, 200, { 'Content-Type': 'text/html; charset=utf-8' }, LANDING);
      return;
    }
    // collect[]=NAME limits the scrape to those collectors, as the node
    // exporter's filter does; a name that is none is refused.
    let chosen = scraper;
    const names = collectParameter(req.url);
    if (names.length > 0) {
      try {
        chosen = scraper.choose(names);
      } catch (err) {
        sendText(req, res, 400, `Couldn't create filtered metrics handler: ${err.message}`);
        return;
      }
    }
    const answer = scrapeBody(chosen, wantsOpenMetrics(req.headers.accept), acceptsGzip(req.headers['accept-encoding']));
    if (answer.error) {
      log(`system-info serve: reading the counters failed: ${answer.error.message}`);
      sendText(req, res, 500, `Reading the counters failed: ${answer.error.message}`);
      return;
    }
    const headers = { 'Content-Type': answer.type, Vary: 'Accept, Accept-Encoding' };
    if (answer.encoding) headers['Content-Encoding'] = answer.encoding;
    send(req, res, 200, headers, answer.body);
  }

  // ---------------------------------------------------------- stop

  // Stops listening, ends idle connections now and the others after the
  // answer under way (requests pipelined behind it are dropped), and drops
  // whatever is left after TIMEOUTS.stop.
  function stop() {
    if (stopping) return;
    stopping = true;
    server.close();
    for (const conn of connections) if (!conn.busy) conn.destroy();
    setTimeout(() => {
      for (const conn of connections) conn.destroy();
    }, TIMEOUTS.stop).unref();
  }

  return { server, stop, stats: () => ({ readings, inFlight, connections: connections.size }) };
}

// The client certificate rules of the toolkit's client_auth_type; the TLS
// layer has already refused an unverified certificate for
// RequireAndVerifyClientCert.
function clientCertificateAccepted(clientAuth, socket) {
  if (clientAuth === 'NoClientCert' || clientAuth === 'RequestClientCert' || clientAuth === 'RequireAndVerifyClientCert') return true;
  const cert = socket.getPeerCertificate();
  const given = cert !== null && typeof cert === 'object' && Object.keys(cert).length > 0;
  if (clientAuth === 'RequireAnyClientCert') return given;
  return !given || socket.authorized; // VerifyClientCertIfGiven
}

module.exports = { createExporter, wantsOpenMetrics, acceptsGzip, TIMEOUTS, MAX_HEADER_BYTES, OPENMETRICS_TYPE, TEXT_TYPE };

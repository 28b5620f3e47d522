'use strict';

// The push loop: every interval one reading of the host's families, turned
// into remote-write series stamped with the reading's time and queued; one
// sender sends the queue in order, one request per reading. Network errors,
// 5xx and 429 are retried with exponential backoff (429's and 503's
// Retry-After honoured); any other 4xx refuses that reading for good. What
// the queue cannot hold, what is refused and what stop() cannot send in
// time is counted and written on standard error, and the counts travel in
// every reading under Prometheus' own remote-write names.

const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const os = require('node:os');

const { Queue } = require('./queue.js');
const { HEADERS, Encoder } = require('./remote-write.js');

const DEFAULTS = {
  interval: 15, // seconds between readings
  queueSeconds: 600, // readings the queue holds, in seconds of them
  minBackoff: 30, // ms, as Prometheus' queue_config
  maxBackoff: 5000,
  timeout: 30_000, // ms a request may take (Prometheus' remote_timeout)
  stopTimeout: 5000, // ms stop() may take to send what is queued
};
// The longest Retry-After honoured, in milliseconds.
const MAX_RETRY_AFTER = 300_000;
const LABEL_NAME = /^[a-zA-Z_][a-zA-Z0-9_]*$/;

// The push's own families, under the names Prometheus' remote-write queue
// gives the same figures.
const OWN_FAMILIES = [
  ['prometheus_remote_storage_samples_in_total', 'counter', 'Samples in to remote storage, compare to samples out for queue managers.', 'in'],
  ['prometheus_remote_storage_samples_total', 'counter', 'Total number of samples sent to remote storage.', 'sent'],
  ['prometheus_remote_storage_samples_failed_total', 'counter', 'Total number of samples which failed on send to remote storage, non-recoverable errors.', 'failed'],
  ['prometheus_remote_storage_samples_retried_total', 'counter', 'Total number of samples which failed on send to remote storage but were retried because the send error was recoverable.', 'retried'],
  ['prometheus_remote_storage_samples_dropped_total', 'counter', 'Total number of samples which were dropped unsent: the queue was full, or the push stopped before they could be sent.', 'dropped'],
  ['prometheus_remote_storage_samples_pending', 'gauge', 'The number of samples pending in the queue to be sent to the remote storage.', 'pending'],
  ['prometheus_remote_storage_bytes_total', 'counter', 'The total number of bytes of data sent after compression.', 'bytes'],
];

function positive(value, what) {
  if (!(typeof value === 'number' && value > 0 && Number.isFinite(value))) throw new TypeError(`${what} must be a number above 0`);
  return value;
}

function readSecret(file, what) {
  try {
    return fs.readFileSync(file, 'utf8').trim();
  } catch (err) {
    throw new Error(`cannot read the ${what} file ${file}: ${err.message}`);
  }
}

// The Authorization header, its secret read from its file on each request
// so that a rotated secret is used without a restart.
function authorization(o) {
  if (o.basicAuth) {
    const { username, password, passwordFile } = o.basicAuth;
    if (typeof username !== 'string') throw new TypeError('basicAuth.username must be a string');
    if (password === undefined && passwordFile === undefined) throw new TypeError('basicAuth takes a password or a passwordFile');
    const secret = () => (passwordFile !== undefined ? readSecret(passwordFile, 'password') : String(password));
    secret();
    return () => `Basic ${Buffer.from(`${username}:${secret()}`).toString('base64')}`;
  }
  if (o.authorization) {
    const { type = 'Bearer', credentials, credentialsFile } = o.authorization;
    if (credentials === undefined && credentialsFile === undefined) throw new TypeError('authorization takes credentials or a credentialsFile');
    const secret = () => (credentialsFile !== undefined ? readSecret(credentialsFile, 'credentials') : String(credentials));
    secret();
    return () => `${type} ${secret()}`;
  }
  return null;
}

// The agent of the receiver's connections: kept alive between pushes, and
// for https the CA, client certificate and verification asked for.
function agentOf(url, tls = {}) {
  if (url.protocol === 'http:') return new http.Agent({ keepAlive: true, maxSockets: 1 });
  const file = (f) => (f === undefined ? undefined : fs.readFileSync(f));
  return new https.Agent({
    keepAlive: true,
    maxSockets: 1,
    ca: tls.ca ?? file(tls.caFile),
    cert: tls.cert ?? file(tls.certFile),
    key: tls.key ?? file(tls.keyFile),
    servername: tls.serverName,
    rejectUnauthorized: tls.insecureSkipVerify !== true,
  });
}

// Retry-After in milliseconds: delay-seconds or an HTTP date.
function retryAfter(header) {
  if (header === undefined) return undefined;
  const text = header.trim();
  const ms = /^\d+$/.test(text) ? Number(text) * 1000 : / GMT$/.test(text) ? Date.parse(text) - Date.now() : NaN;
  return Number.isFinite(ms) ? Math.min(Math.max(ms, 0), MAX_RETRY_AFTER) : undefined;
}

// One POST of a body; resolves with { status, retryAfter, text } or
// { error } for a request that failed before an answer.
function post(url, agent, headers, payload, timeout, inflight) {
  return new Promise((resolve) => {
    const lib = url.protocol === 'https:' ? https : http;
    const req = lib.request(url, { method: 'POST', agent, headers: { ...headers, 'Content-Length': payload.length } }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (d) => {
        if (text.length < 512) text += d;
      });
      res.on('end', () => resolve({ status: res.statusCode, retryAfter: retryAfter(res.headers['retry-after']), text: text.trim().slice(0, 200) }));
      res.on('error', (error) => resolve({ error }));
    });
    req.setTimeout(timeout, () => req.destroy(new Error(`no answer within ${timeout} ms`)));
    req.on('error', (error) => resolve({ error }));
    req.end(payload);
    inflight.req = req;
  });
}

function resolvePushOptions(options) {
  if (options === null || typeof options !== 'object') throw new TypeError('push() takes an options object');
  let url;
  try {
    url = new URL(options.url);
  } catch {
    throw new TypeError(`url must be an http or https URL, not ${JSON.stringify(options.url)}`);
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') throw new TypeError(`url must be an http or https URL, not ${JSON.stringify(options.url)}`);
  const o = { ...DEFAULTS, ...Object.fromEntries(Object.entries(options).filter(([, v]) => v !== undefined)), url };
  for (const key of ['interval', 'queueSeconds', 'minBackoff', 'maxBackoff', 'timeout', 'stopTimeout']) positive(o[key], key);
  const labels = { instance: os.hostname(), ...(options.labels ?? {}) };
  for (const [name, value] of Object.entries(labels)) {
    if (!LABEL_NAME.test(name) || name.startsWith('__')) throw new TypeError(`${JSON.stringify(name)} is not a label name one may give`);
    if (typeof value !== 'string') throw new TypeError(`the label ${name} must be a string`);
    if (value === '') delete labels[name]; // an empty value is no label
  }
  o.labels = labels;
  return o;
}

// sample: () => Promise<families> | families, the families `serve` writes
// at this moment (lib/exporters/prometheus/index.js).
function startPush(sample, options) {
  const o = resolvePushOptions(options);
  const log = o.log ?? ((line) => process.stderr.write(`system-info push: ${line}\n`));
  const auth = authorization(o);
  const agent = agentOf(o.url, o.tls);
  const where = `${o.url.origin}${o.url.pathname}`;
  const ownLabels = { url: where };
  const encoder = new Encoder(o.labels);
  const intervalMs = o.interval * 1000;
  const queue = new Queue(Math.ceil(o.queueSeconds / o.interval));
  const counts = { in: 0, sent: 0, failed: 0, retried: 0, dropped: 0, bytes: 0, readings: 0, readFailures: 0 };

  let stopping = 0; // when stopping, the time by which to be done
  let halted = false; // the sender sends nothing more
  let stopHandle = null;
  const inflight = { req: null };
  let reading = false;
  let sending = false;
  let timer = null;
  let wake = null; // ends the sender's wait before a retry
  let failing = false; // the last attempt failed: the next success is reported
  const idle = new Set(); // resolved when the sender has nothing left

  const dropReadings = (readings, why) => {
    let n = 0;
    for (const r of readings) n += r.samples;
    if (n === 0) return;
    counts.dropped += n;
    log(`dropped ${n} samples (${readings.length} reading${readings.length === 1 ? '' : 's'} from ${new Date(readings[0].timestamp).toISOString()}): ${why}; ${counts.dropped} dropped since the start`);
  };

  const ownFamilies = () => {
    const m = new Map();
    const figures = { ...counts, pending: queue.pendingSamples };
    for (const [name, type, help, key] of OWN_FAMILIES) m.set(name, { name, type, help, values: [{ value: figures[key], labels: ownLabels }] });
    return m;
  };

  const enqueue = (families, timestamp) => {
    const all = new Map([...families, ...ownFamilies()]);
    const reading = { timestamp, ...encoder.body(all, timestamp) };
    counts.readings++;
    counts.in += reading.samples;
    const dropped = queue.push(reading);
    if (dropped.length > 0) dropReadings(dropped, `the queue holds ${queue.max} readings (${o.queueSeconds} s) and the receiver has not taken them`);
    send();
  };

  const tick = async () => {
    if (reading || stopping) return;
    reading = true;
    const timestamp = Date.now();
    try {
      const families = await sample();
      if (!halted) enqueue(families, timestamp);
    } catch (err) {
      counts.readFailures++;
      log(`reading the counters failed: ${err.message}`);
    } finally {
      reading = false;
    }
  };

  // Readings at a steady pace: each timer is set for the next multiple of
  // the interval from the start, so a slow reading does not shift the rest.
  const start = Date.now();
  const schedule = () => {
    const next = start + (Math.floor((Date.now() - start) / intervalMs) + 1) * intervalMs;
    timer = setTimeout(() => {
      schedule();
      tick();
    }, next - Date.now());
  };

  const wait = (ms) =>
    new Promise((resolve) => {
      const t = setTimeout(() => {
        wake = null;
        resolve();
      }, ms);
      wake = () => {
        clearTimeout(t);
        wake = null;
        resolve();
      };
    });

  const headers = () => (auth ? { ...HEADERS, Authorization: auth() } : { ...HEADERS });

  // Sends the queue in order until it is empty, retrying what may succeed later.
  const send = () => sendQueue().catch((err) => log(`sending to ${where} stopped: ${err.message}`));
  async function sendQueue() {
    if (sending) return;
    sending = true;
    let backoff = o.minBackoff;
    try {
      for (let r = queue.next(); r !== null && !halted; r = queue.next()) {
        let answer;
        try {
          answer = await post(o.url, agent, headers(), r.body, o.timeout, inflight);
        } catch (error) {
          answer = { error };
        }
        if (halted) break;
        const status = answer.status;
        if (status >= 200 && status < 300) {
          queue.done();
          counts.sent += r.samples;
          counts.bytes += r.body.length;
          backoff = o.minBackoff;
          if (failing) log(`${where} takes samples again; ${queue.pendingSamples} samples still queued`);
          failing = false;
          continue;
        }
        if (status >= 400 && status < 500 && status !== 429) {
          queue.done();
          counts.failed += r.samples;
          log(`${where} refused ${r.samples} samples read at ${new Date(r.timestamp).toISOString()} with ${status}${answer.text ? ` (${answer.text})` : ''}: dropped; ${counts.failed} failed since the start`);
          continue;
        }
        // A network error, 5xx or 429: the same reading again, later.
        counts.retried += r.samples;
        const why = answer.error ? answer.error.message : `${status}${answer.text ? ` (${answer.text})` : ''}`;
        const delay = answer.retryAfter ?? backoff;
        backoff = Math.min(backoff * 2, o.maxBackoff);
        if (!failing) log(`sending to ${where} failed: ${why}; retrying (${queue.pendingSamples} samples queued)`);
        failing = true;
        if (stopping && Date.now() + delay > stopping) break;
        await wait(delay);
      }
    } finally {
      sending = false;
      if (queue.length === 0 || halted || stopping) for (const resolve of idle) resolve();
    }
  }

  // Stops the readings and tries to send what is queued within
  // `stopTimeout`; what it cannot send is dropped and reported.
  function stop() {
    if (stopHandle) return stopHandle;
    clearTimeout(timer);
    stopping = Date.now() + o.stopTimeout;
    const flushed = new Promise((resolve) => {
      const deadline = setTimeout(resolve, o.stopTimeout);
      idle.add(() => {
        clearTimeout(deadline);
        resolve();
      });
      if (wake) wake();
      if (!sending) send();
    });
    stopHandle = flushed.then(() => {
      halted = true;
      inflight.req?.destroy();
      if (wake) wake();
      dropReadings(queue.clear(), 'the push stopped before the receiver took them');
      agent.destroy();
      return { ...counts, pending: 0 };
    });
    return stopHandle;
  }

  schedule();
  tick();

  return {
    stop,
    /** The push's counts so far: samples sent, failed, retried, dropped, pending; bytes; readings. */
    stats: () => ({ ...counts, pending: queue.pendingSamples }),
    url: where,
    labels: { ...o.labels },
  };
}

module.exports = { startPush, resolvePushOptions, retryAfter, DEFAULTS };

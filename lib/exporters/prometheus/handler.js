'use strict';

// A request handler for an existing HTTP server: GET or HEAD of /metrics (a
// query string allowed) answers the exposition, any other path 404 and any
// other method 405. A scrape that fails answers 500 with the reason, and a
// client that goes away before the answer is simply not written to.

const { CONTENT_TYPE, TextSink } = require('./text-format.js');
const { resolveOptions, read } = require('./options.js');
const { collect } = require('./exposition.js');

// The values of collect[] in a request's URL, in order.
function collectParameter(url) {
  const q = (url ?? '').indexOf('?');
  if (q < 0) return [];
  return new URLSearchParams(url.slice(q + 1)).getAll('collect[]');
}

function handler(options) {
  const all = resolveOptions(options);
  return function systemInfoMetrics(req, res) {
    const path = (req.url ?? '').split('?', 1)[0];
    if (path !== '/metrics') {
      res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Not found: the metrics are at /metrics\n');
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain; charset=utf-8' }).end('Method not allowed\n');
      return;
    }
    let o = all;
    const names = collectParameter(req.url);
    if (names.length > 0) {
      try {
        o = resolveOptions({ ...options, collect: names });
      } catch (err) {
        res.writeHead(400, { 'Content-Type': 'text/plain; charset=utf-8' }).end(`Couldn't create filtered metrics handler: ${err.message}\n`);
        return;
      }
    }
    const body = (counters) => {
      const sink = new TextSink();
      collect(counters, o, sink);
      return Buffer.from(sink.text, 'utf8');
    };
    const answer = (text) => {
      if (res.destroyed || res.writableEnded) return;
      res.writeHead(200, { 'Content-Type': CONTENT_TYPE, 'Content-Length': text.length });
      res.end(req.method === 'HEAD' ? undefined : text);
    };
    const fail = (err) => {
      if (res.destroyed || res.writableEnded) return;
      res.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' }).end(`Reading the counters failed: ${err.message}\n`);
    };
    if (o.synchronous) {
      let text;
      try {
        text = body(read(o));
      } catch (err) {
        fail(err);
        return;
      }
      answer(text);
      return;
    }
    read(o).then(body).then(answer, fail);
  };
}

module.exports = { handler, collectParameter };

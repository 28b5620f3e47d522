'use strict';

// The counters record in the Prometheus text exposition format 0.0.4, under
// the names, types and labels of the Prometheus node exporter (host), of
// cAdvisor (the calling process's control group) and of prom-client's default
// metrics (the calling process), so that existing dashboards and queries work
// unchanged. Help texts are ours.
//
// Each collector is a file of collectors/ (collector-list.js); a scrape is
// one pass of the chosen collectors over the record into a sink
// (exposition.js, text-format.js), the label text of a device, mount or
// interface built once and reused by every family that carries it.

const { CONTENT_TYPE, OPENMETRICS_CONTENT_TYPE, TextSink, OpenMetricsSink, JsonSink } = require('./text-format.js');
const { DEFAULTS } = require('../exclusions.js');
const { resolveOptions, read } = require('./options.js');
const { collect } = require('./exposition.js');
const { register } = require('./registry.js');
const { handler, collectParameter } = require('./handler.js');

/** The exposition text of a counters record already read. */
function render(counters, options) {
  const sink = new TextSink();
  collect(counters, resolveOptions(options), sink);
  return sink.text;
}

// For a server of its own (`system-info serve`): the options resolved once,
// a reading on the calling thread, and its rendering in either format, so
// that one reading can answer many requests.
// `choose(names)` gives the same for a collect[] choice (a TypeError for a
// name that is no collector), `key` naming the choice.
function scraper(options) {
  const make = (o) => {
    const as = (Sink, end) => (counters) => {
      const sink = new Sink();
      collect(counters, o, sink);
      return sink.text + end;
    };
    return { read: () => read(o), text: as(TextSink, ''), openMetrics: as(OpenMetricsSink, '# EOF\n') };
  };
  const all = make(resolveOptions({ ...options, synchronous: true }));
  const chosen = new Map();
  all.key = '';
  all.choose = (names) => {
    if (names.length === 0) return all;
    const o = resolveOptions({ ...options, synchronous: true, collect: names });
    const key = [...o.chosen].sort().join(',');
    let s = chosen.get(key);
    if (s === undefined) {
      s = make(o);
      s.key = key;
      // A choice is one of a few dozen collectors' sets; keep the last few.
      if (chosen.size >= 64) chosen.delete(chosen.keys().next().value);
      chosen.set(key, s);
    }
    return s;
  };
  return all;
}

/** The exposition text of a fresh counters record, read off the calling thread. */
async function metrics(options) {
  const o = resolveOptions(options);
  const sink = new TextSink();
  collect(await read(o), o, sink);
  return sink.text;
}

// Pushes the families a scrape of `serve` would have, under the same
// options, to a remote-write receiver every interval (lib/push/); the
// handle's stop() sends what is queued and resolves with the counts.
function push(options = {}) {
  const o = resolveOptions(options);
  const sample = async () => {
    const sink = new JsonSink();
    collect(await read(o), o, sink);
    return sink.families;
  };
  return require('../../push/pusher.js').startPush(sample, options);
}

module.exports = {
  metrics,
  render,
  register,
  handler,
  scraper,
  collectParameter,
  push,
  contentType: CONTENT_TYPE,
  openMetricsContentType: OPENMETRICS_CONTENT_TYPE,
  defaultExclusions: DEFAULTS,
};

'use strict';

// The host's families as part of a prom-client registry (its global one
// when none is given), through its public API: one metric object per family,
// each with the `get()` prom-client calls at scrape time. The families a
// scrape reads share one counters record: the first get() of a scrape starts
// the read, and the record is dropped once the scrape has taken it.

const { OPENMETRICS_CONTENT_TYPE, JsonSink } = require('./text-format.js');
const { COLLECTORS } = require('./collector-list.js');
const { resolveOptions, read } = require('./options.js');
const { collect } = require('./exposition.js');

// How prom-client's AggregatorRegistry joins a family across cluster
// workers: the host's figures (and its control group's) are the same in
// every worker and one copy is kept, unless the collector says otherwise.
const AGGREGATORS = new Map(COLLECTORS.flatMap((c) => Object.entries(c.aggregators ?? {})));

function aggregatorOf(name) {
  return AGGREGATORS.get(name) ?? 'first';
}

// The names, types and help texts of the families: those of one record read
// now (/proc/meminfo's fields and the rest are fixed for the life of the
// host), and those the chosen collectors may write later; by name.
function familyNames(o) {
  const { readCounters } = require('../../counters/index.js');
  const sink = new JsonSink();
  collect(readCounters(o.groups, { filesystemTimeout: o.filesystemTimeout ?? 1000 }), o, sink);
  for (const collector of o.collectors) {
    for (const [name, type, help] of collector.families) sink.family(name, type, help);
  }
  return [...sink.families.values()].map((f) => [f.name, f.type, f.help]).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}

function register(registry, options) {
  if (registry === undefined) registry = require('prom-client').register;
  if (!registry || typeof registry.registerMetric !== 'function') {
    throw new TypeError('register() takes a prom-client Registry');
  }
  const o = resolveOptions(options);
  let current = null;
  const scrape = () => {
    if (current === null) {
      current = new Promise((resolve) => resolve(read(o))).then((counters) => {
        const sink = new JsonSink();
        collect(counters, o, sink);
        setImmediate(() => (current = null));
        return sink.families;
      });
      current.catch(() => setImmediate(() => (current = null)));
    }
    return current;
  };
  // All or nothing: a name the registry has already (prom-client's default
  // process_* families, most likely) is refused before any is added.
  const names = familyNames(o);
  const taken = names.filter(([name]) => registry.getSingleMetric?.(name) !== undefined).map(([name]) => name);
  if (taken.length > 0) {
    throw new Error(
      `A metric with the name ${taken[0]} has already been registered` +
        (taken[0].startsWith('process_') ? ' (pass { process: false } beside prom-client\'s default metrics)' : ''),
    );
  }
  for (const [name, type, help] of names) {
    const aggregator = aggregatorOf(name);
    registry.registerMetric({
      name,
      help,
      type,
      aggregator,
      async get() {
        const families = await scrape();
        const family = families.get(name);
        // An OpenMetrics registry renames a counter family without its
        // `_total` (this.name) before it asks, and writes `_total` after the
        // name of each sample; the text format keeps the name whole.
        // OpenMetrics has no "untyped" (node_vmstat_*, node_netstat_*): its
        // "unknown" is the same thing.
        const openMetrics = registry.contentType === OPENMETRICS_CONTENT_TYPE;
        return {
          name: type === 'counter' && openMetrics ? this.name : name,
          help,
          type: type === 'untyped' && openMetrics ? 'unknown' : type,
          values: family ? family.values : [],
          aggregator,
        };
      },
      reset() {},
    });
  }
  return names.map(([name]) => name);
}

module.exports = { register };

'use strict';

// A counters record into a sink: each chosen collector whose group the
// record holds writes its families, unless one of its sources failed, and
// node_scrape_collector_success / _duration_seconds tell how each fared. A
// collector that failed writes none of its families and success 0; the rest
// of the scrape is written, as the node exporter does. The text sinks order
// the families by name (text-format.js).

const { collectorLabels, rotateLabelCache } = require('./labels.js');

function collect(c, o, sink) {
  rotateLabelCache();
  const failures = c.failures ?? [];
  const status = [];
  for (const collector of o.collectors) {
    const part = c[collector.group];
    if (part === undefined) continue;
    const { group, sources } = collector;
    const failed = failures.some((f) => f.group === group && (sources === undefined || sources.includes(f.path)));
    status.push([collector.name, !failed, c.durations?.[group]]);
    if (!failed && part !== null) collector.write(sink, part, o, c);
  }
  // The node exporter's own help texts, so that its dashboards read alike.
  sink.family('node_scrape_collector_duration_seconds', 'gauge', 'node_exporter: Duration of a collector scrape.');
  for (const [name, , seconds] of status) sink.sample(seconds, collectorLabels(name));
  sink.family('node_scrape_collector_success', 'gauge', 'node_exporter: Whether a collector succeeded.');
  for (const [name, succeeded] of status) sink.sample(succeeded, collectorLabels(name));
}

module.exports = { collect };

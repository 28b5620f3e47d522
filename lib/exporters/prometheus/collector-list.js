'use strict';

// The collectors: every file of collectors/, in order of name, each named
// as the node exporter names the collector that writes the same families
// (names of our own for the control group and the process). Adding a
// collector is adding a file there. Each declares:
//   name      its name (collect[], node_scrape_collector_*'s label)
//   group     the counters group it writes from (record[group])
//   sources   optional: the only sources whose failure fails it (else any
//             failure of its group does)
//   options   optional: option name -> { flag, kind, default }; kind is
//             'regexp' (a RegExp, or null for none), 'string' or 'boolean'
//             (and optionally check(value, name), throwing a TypeError
//             for a value the collector cannot take)
//   families  [name, type, help] of the families it may write later than
//             now, for register()
//   aggregators  optional: family name -> prom-client's aggregator
//   unread    optional: { option, name(entry), reported(entry, o) }: the
//             entries of its group (a list) it will not report, named by
//             `name`, go to the native read as options[option] next time,
//             so that their costly figures are not read
//   write(out, part, o, record)  its families into the sink

const fs = require('node:fs');
const path = require('node:path');

const DIR = path.join(__dirname, 'collectors');

const COLLECTORS = fs
  .readdirSync(DIR)
  .filter((file) => file.endsWith('.js'))
  .sort()
  .map((file) => require(path.join(DIR, file)));

const BY_NAME = new Map(COLLECTORS.map((c) => [c.name, c]));

// Every collector's options, by option name.
const OPTIONS = new Map();
for (const c of COLLECTORS) {
  for (const [key, declared] of Object.entries(c.options ?? {})) OPTIONS.set(key, { ...declared, collector: c.name });
}

// The names a `collect` choice takes, as the node exporter's collect[]
// filter does: a collector's name, or the name of a counters group where it
// differs from its collectors' (`cpu` is the collector, not the group).
const GROUP_COLLECTORS = new Map();
for (const c of COLLECTORS) {
  if (BY_NAME.has(c.group)) continue;
  if (!GROUP_COLLECTORS.has(c.group)) GROUP_COLLECTORS.set(c.group, []);
  GROUP_COLLECTORS.get(c.group).push(c);
}

module.exports = { COLLECTORS, BY_NAME, OPTIONS, GROUP_COLLECTORS };

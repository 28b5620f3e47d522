'use strict';

// The sinks a scrape is written into: the text exposition format 0.0.4,
// OpenMetrics 1.0, and prom-client's metric objects. Collectors call
// `family(name, type, help)` to start (or go on with) a family and
// `sample(value, labelSet)` for each of its samples, in any order of
// families: the text sinks keep each family's text apart and join them in
// order of family name, as the node exporter's registry sorts them.

const { NO_LABELS, labels, distinct } = require('./labels.js');

const CONTENT_TYPE = 'text/plain; version=0.0.4; charset=utf-8';
const OPENMETRICS_CONTENT_TYPE = 'application/openmetrics-text; version=1.0.0; charset=utf-8';

// A sample value: Go's float syntax for the infinities and NaN, a boolean
// as 1 or 0.
function number(v) {
  if (typeof v === 'boolean') return v ? '1' : '0';
  if (Number.isFinite(v)) return String(v);
  if (v === Infinity) return '+Inf';
  if (v === -Infinity) return '-Inf';
  return 'NaN';
}

// What every sink gives the collectors beside family() and sample(): the
// empty label set and the label sets of pairs, cached across scrapes.
class Sink {
  labels(pairs) {
    return labels(pairs);
  }
  distinct(entries, pairsOf) {
    return distinct(entries, pairsOf);
  }
}
Sink.prototype.NO_LABELS = NO_LABELS;

// The order of the families of the last exposition, kept while a scrape has
// the same family names: a host's families rarely change.
let order = [];

function ordered(parts) {
  if (parts.size !== order.length || !order.every((name) => parts.has(name))) {
    order = [...parts.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  }
  return order;
}

// Help text as the format writes it: backslash and line feed escaped.
function helpText(help, escaped = /[\\\n]/g) {
  return help.replace(escaped, (c) => (c === '\n' ? '\\n' : `\\${c}`));
}

// Whether a family about to be written gives way: a family written with
// `{ yields: true }` (a user's text file) is dropped when a collector
// writes a family of the same name, before or after it, as the node
// exporter refuses a text file's family that one of its collectors owns.
// `owners` holds the names collectors wrote, `yielding` those of yielding
// writers; true when the family must not be written.
function givesWay(sink, name, options) {
  if (options?.yields === true) {
    if (sink.owners.has(name)) return true;
    sink.yielding.add(name);
    return false;
  }
  sink.owners.add(name);
  if (sink.yielding.delete(name)) sink.drop(name);
  return false;
}

// The exposition text. A family's `# HELP` and `# TYPE` lines are written
// with its first sample, so a family with no sample writes nothing. A
// sample's name is the family's, or the family's with a suffix (`_bucket`,
// `_sum`, `_count` of a histogram or summary).
class TextSink extends Sink {
  constructor() {
    super();
    this.parts = new Map(); // family name -> its text
    this.name = '';
    this.current = '';
    this.head = null;
    this.owners = new Set();
    this.yielding = new Set();
    this.discarding = false;
  }
  header(name, type, help) {
    return `# HELP ${name} ${helpText(help)}\n# TYPE ${name} ${type}\n`;
  }
  family(name, type, help, options) {
    if (this.current !== '' && !this.discarding) this.parts.set(this.name, this.current);
    this.discarding = givesWay(this, name, options);
    this.name = name;
    this.current = this.discarding ? '' : (this.parts.get(name) ?? '');
    this.head = this.current === '' ? this.header(name, type, help) : null;
  }
  drop(name) {
    this.parts.delete(name);
  }
  sample(value, labels, suffix = '') {
    if (value === undefined || value === null || this.discarding) return;
    if (this.head !== null) {
      this.current += this.head;
      this.head = null;
    }
    this.current += `${this.name}${suffix}${labels.text} ${number(value)}\n`;
  }
  // The families written, in order of name.
  get text() {
    if (this.current !== '' && !this.discarding) this.parts.set(this.name, this.current);
    let text = '';
    for (const name of ordered(this.parts)) text += this.parts.get(name);
    return text;
  }
}

// OpenMetrics 1.0: a counter family is named without its `_total` suffix in
// its HELP and TYPE lines, its samples keep it; a counter whose name has no
// such suffix is written `unknown`, so that its series keep their names.
// HELP escapes the double quote too. The caller ends the text with `# EOF`.
class OpenMetricsSink extends TextSink {
  header(name, type, help) {
    const counter = type === 'counter' && name.endsWith('_total');
    const family = counter ? name.slice(0, -6) : name;
    // OpenMetrics has no "untyped": its "unknown" is the same thing.
    const omType = counter ? 'counter' : type === 'counter' || type === 'untyped' ? 'unknown' : type;
    return `# HELP ${family} ${helpText(help, /[\\\n"]/g)}\n# TYPE ${family} ${omType}\n`;
  }
}

// prom-client's metric objects: { name, help, type, values: [{ value, labels }] }.
class JsonSink extends Sink {
  constructor() {
    super();
    this.families = new Map();
    this.current = null;
    this.owners = new Set();
    this.yielding = new Set();
  }
  family(name, type, help, options) {
    if (givesWay(this, name, options)) {
      this.current = null;
      return;
    }
    this.current = this.families.get(name);
    if (!this.current) {
      this.current = { name, help, type, values: [] };
      this.families.set(name, this.current);
    }
  }
  drop(name) {
    this.families.delete(name);
  }
  // A suffixed sample carries its own name, as prom-client's histograms do.
  sample(value, labels, suffix = '') {
    if (value === undefined || value === null || this.current === null) return;
    const v = { value: typeof value === 'boolean' ? Number(value) : value, labels: labels.obj };
    if (suffix !== '') v.metricName = this.current.name + suffix;
    this.current.values.push(v);
  }
}

module.exports = { CONTENT_TYPE, OPENMETRICS_CONTENT_TYPE, number, TextSink, OpenMetricsSink, JsonSink };

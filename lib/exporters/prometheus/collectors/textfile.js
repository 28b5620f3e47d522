'use strict';

// The families of a directory of text files (--collector.textfile.directory:
// every *.prom file in it, none without a directory), read with the rules of
// the text format (text-parse.js) and written as they are, beside
// node_textfile_mtime_seconds{file} of each file read and
// node_textfile_scrape_error: 1 when the directory or a file could not be
// read or parsed. A bad file is skipped whole, never the scrape. As the
// node exporter 1.5 does:
// - a file with a sample's timestamp is refused (an exporter's samples are
//   of the scrape's time);
// - a family's samples lacking a label another of its samples has get it
//   empty; labels are written in order of name;
// - a family without HELP is described as read from the files that have it;
// - the first file of a family (by file name) sets its type and help, and
//   a later file's family that differs in either is dropped; of two samples
//   of the same name and labels the first is kept;
// - a family that a collector writes is the collector's: the text file's
//   gives way (`yields`);
// - a histogram is written with its buckets in order of bound and a +Inf
//   bucket of its count when it has none, its counts whole numbers; a
//   summary with its quantiles in order; both with _sum and _count, 0 when
//   the text gives none.

const path = require('node:path');
const { parse, parseFloat64 } = require('../text-parse.js');

const MTIME = ['node_textfile_mtime_seconds', 'gauge', 'Modification time of each text file read, in seconds since the epoch.'];
const ERROR = ['node_textfile_scrape_error', 'gauge', 'Whether a text file or the directory could not be read or parsed (1) or not (0).'];

// A bucket bound or quantile as Go writes a float64 ('g', shortest): the
// exponent form from 1e+06 on and below 1e-04, with two exponent digits at
// least.
function goFloat(v) {
  if (v === Infinity) return '+Inf';
  if (v === -Infinity) return '-Inf';
  if (Number.isNaN(v)) return 'NaN';
  if (v === 0) return Object.is(v, -0) ? '-0' : '0';
  const [mantissa, exponent] = v.toExponential().split('e');
  const exp = Number(exponent);
  if (exp < -4 || exp >= 6) return `${mantissa}e${exp < 0 ? '-' : '+'}${String(Math.abs(exp)).padStart(2, '0')}`;
  return String(v);
}

// A count of a histogram or summary, as Go's uint64 conversion keeps it.
const whole = (v) => (v > 0 ? Math.trunc(v) : 0);

// The series of one file's family: [suffix, pairs, value], pairs sorted by
// name, every label of the family present.
function series(family) {
  const structural = family.type === 'histogram' ? 'le' : family.type === 'summary' ? 'quantile' : undefined;
  const names = new Set();
  for (const s of family.samples) for (const [l] of s.labels) if (l !== structural) names.add(l);
  const sorted = [...names].sort();
  const pairsOf = (s) => sorted.flatMap((l) => [l, s.labels.find(([n]) => n === l)?.[1] ?? '']);
  if (structural === undefined) return family.samples.map((s) => ['', pairsOf(s), s.value]);
  // Histograms and summaries: one metric per label set.
  const metrics = new Map();
  for (const s of family.samples) {
    const pairs = pairsOf(s);
    const key = JSON.stringify(pairs);
    let m = metrics.get(key);
    if (m === undefined) metrics.set(key, (m = { pairs, points: new Map(), sum: 0, count: 0 }));
    const suffix = s.name.slice(family.name.length);
    if (suffix === '_sum') m.sum = s.value;
    else if (suffix === '_count') m.count = whole(s.value);
    else m.points.set(parseFloat64(s.labels.find(([l]) => l === structural)[1]), s.value);
  }
  const out = [];
  for (const m of metrics.values()) {
    const points = [...m.points].sort(([a], [b]) => a - b);
    if (family.type === 'histogram') {
      for (const [le, v] of points) out.push(['_bucket', [...m.pairs, 'le', goFloat(le)], whole(v)]);
      if (points.length === 0 || points[points.length - 1][0] !== Infinity) {
        out.push(['_bucket', [...m.pairs, 'le', '+Inf'], m.count]);
      }
    } else {
      for (const [q, v] of points) out.push(['', [...m.pairs, 'quantile', goFloat(q)], v]);
    }
    out.push(['_sum', m.pairs, m.sum], ['_count', m.pairs, m.count]);
  }
  return out;
}

module.exports = {
  name: 'textfile',
  group: 'textfile',
  options: {
    textfileDirectory: { flag: '--collector.textfile.directory', kind: 'string', default: '', native: true },
  },
  families: [MTIME, ERROR],
  write(out, part) {
    let errored = part.error !== undefined;
    const read = []; // [file path, its families, mtime]
    for (const f of part.files) {
      const file = path.join(part.directory, f.name);
      const parsed = f.error === undefined ? parse(f.text) : { families: null };
      const stamped =
        parsed.families !== null && [...parsed.families.values()].some((fam) => fam.samples.some((s) => s.timestamp !== undefined));
      if (parsed.families === null || stamped) {
        errored = true;
        continue;
      }
      read.push([file, parsed.families, f.mtime]);
    }
    const filesOf = new Map();
    for (const [file, families] of read) {
      for (const name of families.keys()) filesOf.set(name, [...(filesOf.get(name) ?? []), file]);
    }
    const merged = new Map(); // name -> { type, help, series: Map(key -> [suffix, pairs, value]) }
    for (const [, families] of read) {
      for (const family of families.values()) {
        if (family.samples.length === 0) continue;
        const help = family.help ?? `Metric read from ${filesOf.get(family.name).join(', ')}`;
        let m = merged.get(family.name);
        if (m === undefined) merged.set(family.name, (m = { type: family.type, help, series: new Map() }));
        else if (m.type !== family.type || m.help !== help) continue;
        for (const s of series(family)) {
          const key = s[0] + JSON.stringify(s[1]);
          if (!m.series.has(key)) m.series.set(key, s);
        }
      }
    }
    for (const [name, m] of merged) {
      out.family(name, m.type, m.help, { yields: true });
      for (const [suffix, pairs, value] of m.series.values()) out.sample(value, out.labels(pairs), suffix);
    }
    if (part.directory === '') {
      out.family(...ERROR);
      out.sample(0, out.NO_LABELS);
      return;
    }
    out.family(...MTIME);
    for (const [file, , mtime] of read) out.sample(mtime, out.labels(['file', file]));
    out.family(...ERROR);
    out.sample(errored, out.NO_LABELS);
  },
};

'use strict';

// A reader of the Prometheus text exposition format 0.0.4, as strict as the
// reference Go parser (prometheus/common's expfmt) that the node exporter
// reads its text files with: a text it refuses, this refuses, with the
// number of the line at fault.
//
// Lines end in '\n' (the last one too; blanks and tabs may follow it).
// Blanks are ' ' and '\t' only. A line is empty, a comment ("# HELP name
// text", "# TYPE name type", any other "#" line is ignored), or a sample:
//   name [{label="value",...}] value [timestamp]
// HELP text escapes only "\\" and "\n"; label values "\\", "\"" and "\n".
// A family's TYPE comes before its samples and once; its HELP once,
// anywhere. Samples of a histogram are name_bucket{le=...}, name_sum and
// name_count; of a summary name{quantile=...}, name_sum and name_count. A
// sample name is found in the family of that name, else (for _bucket,
// _sum, _count) in the histogram or summary family it suffixes.
//
// parse(text) -> { families, error }: families a Map name -> { name, type,
// help (undefined when the text gives none), samples: [{ name, labels:
// [[name, value], ...], value, timestamp }] } in order of first mention;
// on error, families is null and error "line N: what".

const METRIC_START = /[a-zA-Z_:]/;
const METRIC_CHAR = /[a-zA-Z0-9_:]/;
const LABEL_START = /[a-zA-Z_]/;
const LABEL_CHAR = /[a-zA-Z0-9_]/;
const TYPES = new Set(['counter', 'gauge', 'histogram', 'summary', 'untyped']);
// Go's strconv.ParseFloat over decimal syntax: digits with one optional
// point, an optional exponent, or the names of the infinities and NaN in
// any case. Hexadecimal floats and '_' separators are refused, as the
// format's Go parser refuses them.
const FLOAT = /^[+-]?(?:(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?|inf(?:inity)?|nan)$/i;
const INTEGER = /^[+-]?\d+$/;

class Failure extends Error {}

function parseFloat64(word) {
  if (!FLOAT.test(word)) return undefined;
  const lower = word.toLowerCase();
  if (lower.endsWith('nan')) return lower === 'nan' ? NaN : undefined; // Go takes no sign before NaN
  if (lower.endsWith('inf') || lower.endsWith('infinity')) return lower.startsWith('-') ? -Infinity : Infinity;
  return Number(word);
}

// An integer timestamp in milliseconds, within int64 as Go's ParseInt.
function parseTimestamp(word) {
  if (!INTEGER.test(word)) return undefined;
  const n = BigInt(word);
  if (n > 9223372036854775807n || n < -9223372036854775808n) return undefined;
  return Number(n);
}

function parse(text) {
  const families = new Map();
  const lines = text.split('\n');
  // The text after the last line feed: nothing, or only blanks.
  const last = lines.pop();
  let lineNumber = 0;
  const fail = (what) => {
    throw new Failure(`line ${lineNumber}: ${what}`);
  };
  try {
    if (!/^[ \t]*$/.test(last)) {
      lineNumber = lines.length + 1;
      fail('unexpected end of input stream');
    }
    for (const line of lines) {
      lineNumber++;
      readLine(line, families, fail);
    }
  } catch (e) {
    if (e instanceof Failure) return { families: null, error: e.message };
    throw e;
  }
  return { families, error: undefined };
}

function familyFor(families, name) {
  let f = families.get(name);
  if (f === undefined) {
    f = { name, type: undefined, help: undefined, samples: [], seen: false };
    families.set(name, f);
  }
  return f;
}

// The family a sample of `name` belongs to.
function sampleFamily(families, name) {
  const own = families.get(name);
  if (own !== undefined) return own;
  for (const [suffix, types] of [
    ['_bucket', ['histogram']],
    ['_sum', ['histogram', 'summary']],
    ['_count', ['histogram', 'summary']],
  ]) {
    if (!name.endsWith(suffix)) continue;
    const base = families.get(name.slice(0, -suffix.length));
    if (base !== undefined && types.includes(base.type)) return base;
  }
  return familyFor(families, name);
}

function readLine(line, families, fail) {
  let i = 0;
  const n = line.length;
  const skipBlanks = () => {
    while (i < n && (line[i] === ' ' || line[i] === '\t')) i++;
  };
  const word = () => {
    const start = i;
    while (i < n && line[i] !== ' ' && line[i] !== '\t') i++;
    return line.slice(start, i);
  };
  const metricName = () => {
    const start = i;
    if (i < n && METRIC_START.test(line[i])) {
      i++;
      while (i < n && METRIC_CHAR.test(line[i])) i++;
    }
    return line.slice(start, i);
  };
  skipBlanks();
  if (i === n) return;
  if (line[i] === '#') {
    i++;
    skipBlanks();
    const keyword = word();
    if (keyword !== 'HELP' && keyword !== 'TYPE') return;
    skipBlanks();
    if (i === n) return; // "# HELP" alone is a comment
    const name = metricName();
    if (name === '' || (i < n && line[i] !== ' ' && line[i] !== '\t')) fail('invalid metric name in comment');
    const family = familyFor(families, name);
    skipBlanks();
    if (i === n) return; // a HELP without text, a TYPE without type: no error, no effect
    const rest = line.slice(i);
    if (keyword === 'HELP') {
      if (family.help !== undefined) fail(`second HELP line for metric name "${name}"`);
      family.help = unescape(rest, '\\n', fail);
    } else {
      if (family.type !== undefined) fail(`second TYPE line for metric name "${name}", or TYPE reported after samples`);
      if (!TYPES.has(rest.toLowerCase())) fail(`unknown metric type "${rest}"`);
      family.type = rest.toLowerCase();
    }
    return;
  }
  const name = metricName();
  if (name === '') fail('invalid metric name');
  const family = sampleFamily(families, name);
  if (family.type === undefined) family.type = 'untyped';
  skipBlanks();
  const labels = [];
  if (i < n && line[i] === '{') {
    i++;
    for (;;) {
      skipBlanks();
      if (i < n && line[i] === '}') {
        i++;
        break;
      }
      const start = i;
      if (i < n && LABEL_START.test(line[i])) {
        i++;
        while (i < n && LABEL_CHAR.test(line[i])) i++;
      }
      const label = line.slice(start, i);
      if (label === '') fail('invalid label name');
      // "__name__" is the metric name, and names beginning "__" are kept
      // for the server's own use.
      if (label.startsWith('__')) fail(`label name "${label}" is reserved`);
      if (labels.some(([l]) => l === label)) fail(`duplicate label names for metric "${name}"`);
      skipBlanks();
      if (line[i] !== '=') fail(`expected '=' after label name "${label}"`);
      i++;
      skipBlanks();
      if (line[i] !== '"') fail(`expected '"' at start of label value`);
      i++;
      let raw = '';
      for (;;) {
        if (i >= n) fail('unexpected end of label value');
        const c = line[i];
        if (c === '"') break;
        if (c === '\\') {
          if (i + 1 >= n) fail('unexpected end of label value');
          raw += c + line[i + 1];
          i += 2;
          continue;
        }
        raw += c;
        i++;
      }
      i++;
      labels.push([label, unescape(raw, '\\"n', fail)]);
      skipBlanks();
      if (line[i] === ',') {
        i++;
        continue;
      }
      if (line[i] === '}') {
        i++;
        break;
      }
      fail(`unexpected end of label value`);
    }
    skipBlanks();
  }
  const valueWord = word();
  const value = parseFloat64(valueWord);
  if (value === undefined) fail(`expected float as value, got "${valueWord}"`);
  let timestamp;
  if (i < n) {
    skipBlanks();
    const ts = word();
    timestamp = parseTimestamp(ts);
    if (timestamp === undefined) fail(`expected integer as timestamp, got "${ts}"`);
    if (i < n) fail(`spurious string after timestamp: "${line.slice(i)}"`);
  }
  checkStructure(family, name, labels, fail);
  family.samples.push({ name, labels, value, timestamp });
}

// The le of a histogram's buckets and the quantile of a summary's samples
// are numbers; a bucket without le, a summary sample without quantile is
// not in the format.
function checkStructure(family, name, labels, fail) {
  const need =
    family.type === 'histogram' && name === `${family.name}_bucket`
      ? 'le'
      : family.type === 'summary' && name === family.name
        ? 'quantile'
        : undefined;
  if (family.type === 'histogram' && name === family.name) fail(`histogram sample "${name}" needs a suffix`);
  if (need === undefined) return;
  const pair = labels.find(([l]) => l === need);
  if (pair === undefined) fail(`missing label "${need}" of ${family.type} "${family.name}"`);
  if (parseFloat64(pair[1]) === undefined) fail(`expected float as value for '${need}' label, got "${pair[1]}"`);
}

// `raw` with its escapes read: each of `allowed` after a backslash ('n' is
// a line feed, any other stands for itself); any other escape fails.
function unescape(raw, allowed, fail) {
  if (!raw.includes('\\')) return raw;
  let out = '';
  for (let i = 0; i < raw.length; i++) {
    const c = raw[i];
    if (c !== '\\') {
      out += c;
      continue;
    }
    const next = raw[++i];
    if (next === undefined || !allowed.includes(next)) fail(`invalid escape sequence '\\${next ?? ''}'`);
    out += next === 'n' ? '\n' : next;
  }
  return out;
}

module.exports = { parse, parseFloat64 };

'use strict';

// Prometheus remote-write 1.0 on the wire: a protobuf WriteRequest, snappy
// block compressed, with the headers receivers look for.
//
//   message WriteRequest { repeated TimeSeries timeseries = 1; }
//   message TimeSeries   { repeated Label labels = 1; repeated Sample samples = 2; }
//   message Label        { string name = 1; string value = 2; }
//   message Sample       { double value = 1; int64 timestamp = 2; }  // ms since the epoch

const { Writer } = require('protobufjs/minimal');
const snappy = require('snappyjs');

const { version } = require('../../package.json');

const HEADERS = Object.freeze({
  'Content-Encoding': 'snappy',
  'Content-Type': 'application/x-protobuf',
  'X-Prometheus-Remote-Write-Version': '0.1.0',
  'User-Agent': `system-info-push/${version}`,
});

// Field keys: (field number << 3) | wire type (0 varint, 1 fixed64, 2 length-delimited).
const TIMESERIES = (1 << 3) | 2;
const LABELS = (1 << 3) | 2;
const SAMPLES = (2 << 3) | 2;
const NAME = (1 << 3) | 2;
const VALUE = (2 << 3) | 2;
const SAMPLE_VALUE = (1 << 3) | 1;
const SAMPLE_TIMESTAMP = (2 << 3) | 0;

const LONE_SURROGATES = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

// A label value as valid UTF-8: a lone surrogate (a name that was not
// valid UTF-8) is made U+FFFD, as the text format does; a receiver refuses
// the whole request for one invalid value.
function wellFormed(value) {
  const s = String(value);
  return typeof s.toWellFormed === 'function' ? s.toWellFormed() : s.replace(LONE_SURROGATES, '\uFFFD');
}

const byName = (a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0);

function varintLength(n) {
  let len = 1;
  while (n >= 0x80) {
    n = Math.floor(n / 128);
    len++;
  }
  return len;
}

function writeVarint(buf, at, n) {
  while (n >= 0x80) {
    buf[at++] = (n % 128) | 0x80;
    n = Math.floor(n / 128);
  }
  buf[at++] = n;
  return at;
}

// Writes the WriteRequest of a reading: one series per sample of every
// family, its labels the sample's own, then those given where the sample
// has none of that name (as Prometheus applies its external labels), then
// __name__, sorted by name as receivers require; one sample each, stamped
// with the reading's time.
//
// A series' labels are the same from one reading to the next: their bytes
// are kept, by family and by the sample's label object (the families keep
// those from one reading to the next), so that a reading costs the copy of
// its labels' bytes and the sample's ten to fifteen.
class Encoder {
  constructor(given = {}) {
    this.extra = Object.entries(given).map(([k, v]) => [k, wellFormed(v)]);
    this.labels = new Map(); // family name -> WeakMap(label object -> bytes)
  }

  labelBytes(name, labels) {
    let byLabels = this.labels.get(name);
    if (byLabels === undefined) this.labels.set(name, (byLabels = new WeakMap()));
    let bytes = byLabels.get(labels);
    if (bytes === undefined) {
      const pairs = [['__name__', name]];
      for (const key in labels) pairs.push([key, wellFormed(labels[key])]);
      for (const [key, v] of this.extra) if (!(key in labels)) pairs.push([key, v]);
      pairs.sort(byName);
      const w = Writer.create();
      for (const [n, v] of pairs) w.uint32(LABELS).fork().uint32(NAME).string(n).uint32(VALUE).string(v).ldelim();
      bytes = w.finish();
      byLabels.set(labels, bytes);
    }
    return bytes;
  }

  // The WriteRequest of these families (Map name -> { values: [{ value,
  // labels }] }) at `timestamp` (ms), and its number of samples.
  encode(families, timestamp) {
    const stamp = Writer.create().int64(timestamp).finish();
    const sampleLength = 1 + 8 + 1 + stamp.length;
    const parts = [];
    let size = 0;
    for (const [name, { values }] of families) {
      for (const { value, labels } of values) {
        const bytes = this.labelBytes(name, labels);
        const inner = bytes.length + 2 + sampleLength;
        size += 1 + varintLength(inner) + inner;
        parts.push(bytes, Number(value));
      }
    }
    const buf = Buffer.allocUnsafe(size);
    let at = 0;
    for (let i = 0; i < parts.length; i += 2) {
      const bytes = parts[i];
      buf[at++] = TIMESERIES;
      at = writeVarint(buf, at, bytes.length + 2 + sampleLength);
      buf.set(bytes, at);
      at += bytes.length;
      buf[at++] = SAMPLES;
      buf[at++] = sampleLength;
      buf[at++] = SAMPLE_VALUE;
      buf.writeDoubleLE(parts[i + 1], at);
      at += 8;
      buf[at++] = SAMPLE_TIMESTAMP;
      buf.set(stamp, at);
      at += stamp.length;
    }
    return { bytes: buf, samples: parts.length / 2 };
  }

  // The body of a request: the WriteRequest, snappy block compressed.
  body(families, timestamp) {
    const { bytes, samples } = this.encode(families, timestamp);
    return { body: Buffer.from(snappy.compress(bytes)), samples };
  }
}

module.exports = { HEADERS, Encoder, wellFormed };

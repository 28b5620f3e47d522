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

const byName = (a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0);

// The series of a reading: one per sample of every family, its labels the
// sample's own, then those given where the sample has no label of that name
// (as Prometheus applies its external labels), then __name__; sorted by
// name, as receivers require. families: Map name -> { values: [{ value, labels }] }.
function seriesOf(families, timestamp, given = {}) {
  const extra = Object.entries(given);
  const series = [];
  for (const [name, { values }] of families) {
    for (const { value, labels } of values) {
      const pairs = [['__name__', name]];
      for (const key in labels) pairs.push([key, labels[key]]);
      for (const [key, v] of extra) if (!(key in labels)) pairs.push([key, v]);
      pairs.sort(byName);
      series.push({ labels: pairs, value: Number(value), timestamp });
    }
  }
  return series;
}

// The WriteRequest of these series, each with its one sample, as bytes.
function encode(series) {
  const w = Writer.create();
  for (const s of series) {
    w.uint32(TIMESERIES).fork();
    for (const [name, value] of s.labels) {
      w.uint32(LABELS).fork().uint32(NAME).string(name).uint32(VALUE).string(String(value)).ldelim();
    }
    w.uint32(SAMPLES).fork().uint32(SAMPLE_VALUE).double(s.value).uint32(SAMPLE_TIMESTAMP).int64(s.timestamp).ldelim();
    w.ldelim();
  }
  return w.finish();
}

// The body of a request: the encoded WriteRequest, snappy block compressed.
function body(series) {
  return Buffer.from(snappy.compress(encode(series)));
}

module.exports = { HEADERS, seriesOf, encode, body };

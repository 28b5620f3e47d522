'use strict';

// The host's raw counters for metrics pipelines (see counters.d.ts), read by
// the second native module of the package, found and checked as the first
// is, and built into the record from the tape it hands over
// (tape.js).
const { readTape, fromTape } = require('./tape.js');

function readCounters(groups, options) {
  return fromTape(readTape(groups, options));
}

module.exports = { readCounters };

'use strict';

// The counters record read off the calling thread, for the exporters: a
// scrape or a collection then never blocks the event loop, however long a
// network file system takes to answer. The promise form serves the reads,
// on the workers of its counters lane (up to two reads at once), so the
// process has one pool whatever it uses. Tests replace `readCounters` here
// to fail or slow the exporters' reads.

module.exports = { readCounters: require('../promises/index.js').readCounters };

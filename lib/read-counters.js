'use strict';

// The counters record read off the calling thread, for the exporters: a
// scrape or a collection then never blocks the event loop, however long a
// network file system takes to answer. The package's worker pool serves the
// reads (up to two at once; a worker holds the process open only while a
// read is in flight).
//
// When the promise form (lib/promises.js) serves readCounters, this file
// becomes the one line `module.exports = { readCounters: require('./promises.js').readCounters };`.

const { createPool } = require('./pool.js');

module.exports = createPool([{ file: require.resolve('./counters.js'), waiting: ['readCounters'] }], {
  waitingWorkers: 2,
  readingWorkers: 0,
});

'use strict';

// The nine functions of the add-on as promises, served by worker threads so
// that the calling thread never waits: getCpuInfo() sleeps 200 ms, the
// network calls 100 ms and getGpuInfo() may wait for lspci, on a worker. Each
// promise resolves with exactly what the synchronous call returns (a
// structured clone keeps property order, Date values and null) or rejects
// with an Error of the same message and code.
//
// The calls that wait run on up to four workers of their own, the others on
// up to two more (lib/pool.js), so a quick call never queues behind a sample.

const { createPool } = require('./pool.js');

const addon = require('../index.js');

const pool = createPool([
  { file: require.resolve('../index.js'), waiting: ['getCpuInfo', 'getGpuInfo', 'getNetworkInfo', 'getCurrentNetwork'] },
]);

// The only function that reads an argument. One that is not a Number is
// refused by the synchronous call before it reads anything, so that call is
// made here and its Error becomes the rejection, exactly as thrown.
function getProcessInfo(pid) {
  if (typeof pid !== 'number') {
    try {
      addon.getProcessInfo(pid);
    } catch (err) {
      return Promise.reject(err);
    }
  }
  return pool.getProcessInfo(pid);
}

module.exports = { ...pool, getProcessInfo };

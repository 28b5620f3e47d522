'use strict';

// The worker of lib/read-counters.js: one counters read per message.

const { parentPort } = require('node:worker_threads');

const { readCounters } = require('./counters.js');

parentPort.on('message', ({ id, groups, options }) => {
  try {
    parentPort.postMessage({ id, value: readCounters(groups, options) });
  } catch (err) {
    parentPort.postMessage({ id, error: { message: err?.message ?? String(err), name: err?.name } });
  }
});

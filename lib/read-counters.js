'use strict';

// The counters record read off the calling thread, for the exporters: a
// scrape or a collection then never blocks the event loop, however long a
// network file system takes to answer. One small worker serves the reads; it
// starts on first use and holds the process open only while a read is in
// flight.
//
// When the promise pool (lib/promises.js) serves readCounters, this file
// becomes the one line `module.exports = { readCounters: require('./promises.js').readCounters };`.

const path = require('node:path');
const { Worker } = require('node:worker_threads');

let worker = null;
const pending = new Map();
let nextId = 0;

function start() {
  const w = new Worker(path.join(__dirname, 'read-counters-worker.js'));
  w.unref();
  w.on('message', ({ id, value, error }) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (pending.size === 0) w.unref();
    if (error) call.reject(Object.assign(new Error(error.message), error.name === 'TypeError' ? { name: 'TypeError' } : {}));
    else call.resolve(value);
  });
  const fail = (err) => {
    if (worker === w) worker = null;
    const reason = err instanceof Error ? err : new Error(`system_info_node counters worker exited with code ${err}`);
    for (const call of pending.values()) call.reject(reason);
    pending.clear();
  };
  w.on('error', fail);
  w.on('exit', fail);
  return w;
}

function readCounters(groups, options) {
  return new Promise((resolve, reject) => {
    worker ??= start();
    const id = nextId++;
    pending.set(id, { resolve, reject });
    worker.ref();
    worker.postMessage({ id, groups, options });
  });
}

module.exports = { readCounters };

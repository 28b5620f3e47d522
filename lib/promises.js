'use strict';

// The nine functions of the add-on as promises, served by worker threads so
// that the calling thread never waits: getCpuInfo() sleeps 200 ms and the
// network calls 100 ms, on a worker. Each promise resolves with exactly what
// the synchronous call returns (a structured clone keeps property order,
// Date values and null) or rejects with an Error of the same message and
// code.
//
// The pool starts its first worker on first use and grows by one worker when
// every worker is busy, up to MAX_WORKERS, so calls in flight at once run at
// once. A worker holds the process open only while it has calls in flight,
// and one that dies is replaced on the next call.

const path = require('node:path');
const { Worker } = require('node:worker_threads');

const addon = require('../index.js');

const MAX_WORKERS = 4;
const WORKER_SCRIPT = path.join(__dirname, 'promises-worker.js');

const workers = []; // { worker, pending: Map<id, {resolve, reject}> }
let nextId = 0;

function startWorker() {
  const entry = { worker: new Worker(WORKER_SCRIPT), pending: new Map() };
  entry.worker.unref();
  entry.worker.on('message', ({ id, value, error }) => {
    const call = entry.pending.get(id);
    if (!call) return;
    entry.pending.delete(id);
    if (entry.pending.size === 0) entry.worker.unref();
    if (error) call.reject(Object.assign(new Error(error.message), error.code === undefined ? {} : { code: error.code }));
    else call.resolve(value);
  });
  const fail = (err) => {
    const index = workers.indexOf(entry);
    if (index >= 0) workers.splice(index, 1);
    const reason = err instanceof Error ? err : new Error(`system_info_node worker exited with code ${err}`);
    for (const call of entry.pending.values()) call.reject(reason);
    entry.pending.clear();
  };
  entry.worker.on('error', fail);
  entry.worker.on('exit', fail);
  workers.push(entry);
  return entry;
}

// An idle worker, a new one while the pool may grow, else the least busy.
function pickWorker() {
  const idle = workers.find((w) => w.pending.size === 0);
  if (idle) return idle;
  if (workers.length < MAX_WORKERS) return startWorker();
  return workers.reduce((a, b) => (b.pending.size < a.pending.size ? b : a));
}

function call(name, args) {
  return new Promise((resolve, reject) => {
    const entry = pickWorker();
    const id = nextId++;
    entry.pending.set(id, { resolve, reject });
    entry.worker.ref();
    entry.worker.postMessage({ id, name, args });
  });
}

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
  return call('getProcessInfo', [pid]);
}

// The same names as the add-on, in the same order.
for (const name of Object.keys(addon)) {
  module.exports[name] =
    name === 'getProcessInfo' ? getProcessInfo : { [name]: () => call(name, []) }[name];
}

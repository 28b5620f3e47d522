'use strict';

// A worker of the pool (pool.js): calls a function of a module by name
// and posts back its value, or the name, message and code of what it threw.

const { parentPort } = require('node:worker_threads');

const modules = new Map(); // file -> its exports, loaded on first call

parentPort.on('message', ({ id, file, name, args }) => {
  try {
    if (!modules.has(file)) modules.set(file, require(file));
    parentPort.postMessage({ id, value: modules.get(file)[name](...args) });
  } catch (err) {
    parentPort.postMessage({ id, error: { name: err?.name, message: err?.message ?? String(err), code: err?.code } });
  }
});

'use strict';

// A worker of the promise pool: calls the add-on's function by name and
// posts back its value, or the message and code of what it threw.

const { parentPort } = require('node:worker_threads');

const addon = require('../index.js');

parentPort.on('message', ({ id, name, args }) => {
  try {
    parentPort.postMessage({ id, value: addon[name](...args) });
  } catch (err) {
    parentPort.postMessage({ id, error: { message: err?.message ?? String(err), code: err?.code } });
  }
});

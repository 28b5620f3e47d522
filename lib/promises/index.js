'use strict';

// The nine functions of the add-on and the counters' readCounters as
// promises, served by worker threads so that the calling thread never waits:
// getCpuInfo() sleeps 200 ms, the network calls 100 ms, getGpuInfo() may wait
// for lspci and readCounters() for a network file system, on a worker. Each
// promise resolves with exactly what the synchronous call returns (a
// structured clone keeps property order, Date values and null) or rejects
// with an Error of the same type, message and code.
//
// Three lanes of workers (pool.js): the calls that sample or wait for a
// child on up to four, readCounters on up to two of its own (it may wait up
// to its filesystemTimeout on a network file system that does not answer,
// and a scrape should not queue behind a 200 ms sample either), the others
// on up to two more, so a quick call never queues behind a slow one.

const { types } = require('node:util');

const { createPool } = require('./pool.js');

const addon = require('../../index.js');
const counters = require('../counters/index.js');
const { fromTape } = require('../counters/tape.js');

// readCounters is served as its tape (lib/counters/tape.js), which a worker
// posts back far more cheaply than the record, and built into the record
// here.
const { readTape, ...pool } = createPool(
  [
    { file: require.resolve('../../index.js'), waiting: ['getCpuInfo', 'getGpuInfo', 'getNetworkInfo', 'getCurrentNetwork'] },
    { file: require.resolve('../counters/tape.js'), functions: ['readTape'], lanes: { readTape: 'counters' } },
  ],
  { lanes: { counters: 2 } },
);

// One argument that is not a Number is refused by the synchronous call
// before it reads anything, so that call is made here and its Error becomes
// the rejection, exactly as thrown.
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

const { NAMES, OPTIONS } = require('../counters/groups.js');
const GROUPS = new Set(NAMES);

// The groups as the synchronous call reads them, element by element, when
// they are left out or a true array (not a proxy of one) of group names;
// else null. The reading stops at the first element that is not a group
// name, where the synchronous call stops too, so an array's length costs
// nothing until its elements are there: a sparse array of 2^32-1 elements
// is refused at its first hole. Each group is kept once, in the order first
// asked (the record's order does not depend on it).
function plainGroups(groups) {
  if (groups === undefined) return undefined;
  if (!Array.isArray(groups) || types.isProxy(groups)) return null;
  const names = new Set();
  for (let i = 0; i < groups.length; i++) {
    const g = groups[i];
    if (typeof g !== 'string' || !GROUPS.has(g)) return null;
    names.add(g);
  }
  return [...names];
}

function plainOptions(options) {
  if (options === undefined || options === null) return undefined;
  const copy = {};
  for (const name of OPTIONS) {
    const value = options[name];
    if (value !== undefined) copy[name] = Array.isArray(value) ? [...value] : value;
  }
  return copy;
}

// The synchronous call checks the groups, then the options, before it reads.
// Groups it would refuse go to it here, so its Error is the rejection (were
// it to take them after all, its record would be the value). The options
// are checked by the call itself asked for no group, which reads nothing.
// What the worker is sent is what the call read: the groups element by
// element and each option the native call takes, read once (a list copied),
// so an accessor (of a class, say) is not lost in the structured clone.
function readCounters(groups, options) {
  const copy = plainGroups(groups);
  try {
    if (copy === null) return Promise.resolve(counters.readCounters(groups, options));
    counters.readCounters([], options);
  } catch (err) {
    return Promise.reject(err);
  }
  return readTape(copy, plainOptions(options)).then(fromTape);
}

module.exports = { ...pool, getProcessInfo, readCounters };

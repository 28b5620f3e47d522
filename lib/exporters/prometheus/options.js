'use strict';

// The options of the Prometheus exporter resolved once: the collectors
// chosen, the counters groups they write from, and each collector's own
// options (the exclusions) with their defaults.

const { COLLECTORS, BY_NAME, OPTIONS, GROUP_COLLECTORS } = require('./collector-list.js');

// The groups that wait for a deadline, from the native module, loaded on
// first use: rendering a record already read needs no native module. Where
// it cannot be loaded there is no reading either, and none waits.
let waiting = null;
function waitingGroups() {
  if (waiting === null) {
    try {
      waiting = require('../../counters/groups.js').WAITING;
    } catch {
      waiting = [];
    }
  }
  return waiting;
}

// The collectors a `collect` list names, or every one; a name that is
// neither a collector nor a group is a TypeError naming it.
function chosenCollectors(names) {
  if (names === undefined || names === null) return COLLECTORS;
  if (!Array.isArray(names)) throw new TypeError('collect must be an array of collector names');
  const chosen = new Set();
  for (const name of names) {
    if (BY_NAME.has(name)) chosen.add(BY_NAME.get(name));
    else if (GROUP_COLLECTORS.has(name)) for (const c of GROUP_COLLECTORS.get(name)) chosen.add(c);
    else {
      const err = new TypeError(`missing collector: ${name}`);
      err.code = 'ERR_INVALID_ARG_VALUE';
      err.collector = name;
      throw err;
    }
  }
  return COLLECTORS.filter((c) => chosen.has(c));
}

const KINDS = {
  regexp: [(v) => v === null || v instanceof RegExp, 'a RegExp, or null for no exclusion'],
  string: [(v) => typeof v === 'string', 'a string'],
  boolean: [(v) => typeof v === 'boolean', 'a boolean'],
};

// Each collector option of `options`, its default where left out; a value
// of another kind is a TypeError naming the option.
function collectorOptions(options) {
  const resolved = {};
  for (const [key, declared] of OPTIONS) {
    const value = options[key];
    const [fits, what] = KINDS[declared.kind];
    if (value === undefined) resolved[key] = declared.default;
    else if (fits(value)) resolved[key] = value;
    else throw new TypeError(`options.${key} must be ${what}`);
    // A collector's own rule for the value, which throws a TypeError.
    if (value !== undefined && declared.check) declared.check(value, `options.${key}`);
  }
  return resolved;
}

function resolveOptions(options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('options must be an object');
  const withProcess = options.process !== false;
  const all = options.collect === undefined || options.collect === null;
  const collectors = chosenCollectors(options.collect).filter((c) => withProcess || c.group !== 'process');
  // Only the groups the chosen collectors write are read.
  const groups = [...new Set(collectors.map((c) => c.group))];
  return {
    process: withProcess,
    collectors,
    // The names chosen, or null for every collector.
    chosen: all ? null : new Set(collectors.map((c) => c.name)),
    groups,
    filesystemTimeout: options.filesystemTimeout,
    root: rootOf(options.root),
    // Read on the calling thread when asked to, or when no group chosen can
    // wait: the hop to a worker costs more than such a reading.
    synchronous: options.synchronous === true || (options.synchronous === undefined && !groups.some((g) => waitingGroups().includes(g))),
    ...collectorOptions(options),
    // What the last reading showed will not be reported (unread.js).
    unread: {},
  };
}

function rootOf(root) {
  if (root === undefined) return undefined;
  if (typeof root !== 'string' || !root.startsWith('/')) throw new TypeError('options.root must be an absolute path');
  return root;
}

// The counters record: a Promise of it read off the calling thread, or with
// `synchronous` the record itself, read on the calling thread. What the
// chosen collectors will not report of the last reading is not read again
// (a mount's statvfs, an interface's state, a device's udev record).
function read(o) {
  const { readCounters } = require(o.synchronous ? '../../counters/index.js' : '../../counters/off-thread.js');
  const native = { ...o.unread };
  if (o.filesystemTimeout !== undefined) native.filesystemTimeout = o.filesystemTimeout;
  if (o.root !== undefined) native.root = o.root;
  // A collector option marked `native` is an option of the read itself.
  for (const [key, declared] of OPTIONS) if (declared.native && o[key] !== declared.default) native[key] = o[key];
  const counters = readCounters(o.groups, native);
  if (o.synchronous) return learnUnread(o, counters);
  return counters.then((c) => learnUnread(o, c));
}

// Each collector's `unread` names, in the record, the entries it will not
// report: a native option gets the names none of whose entries a chosen
// collector reports, all of them when the collector is not chosen.
function learnUnread(o, c) {
  for (const collector of COLLECTORS) {
    const unread = collector.unread;
    const entries = unread === undefined ? undefined : c[collector.group];
    if (!Array.isArray(entries)) continue;
    const chosen = o.collectors.includes(collector);
    const reported = new Set();
    for (const e of entries) if (chosen && unread.reported(e, o)) reported.add(unread.name(e));
    const names = new Set();
    for (const e of entries) {
      const name = unread.name(e);
      if (!reported.has(name)) names.add(name);
    }
    o.unread[unread.option] = [...names];
  }
  return c;
}

module.exports = { resolveOptions, read };

'use strict';

// The counters groups, as the native module's layout names them: each is a
// property of the record beside `failures` and `durations`. Nothing in
// JavaScript lists them by hand. Off Linux the module has no layout, and
// there is no group.

const native = require('../loader/binary.js').load('system_info_counters');

const NOT_GROUPS = new Set(['failures', 'durations']);

const layout = typeof native.layout === 'string' ? JSON.parse(native.layout) : null;

const NAMES = Object.freeze(layout === null ? [] : layout.record.map(([name]) => name).filter((name) => !NOT_GROUPS.has(name)));

// The groups readCounters() reads when it is given none, as the native
// module names them.
const DEFAULTS = Object.freeze(layout === null ? [] : [...native.defaultGroups]);

// The groups whose reading waits for answers until a deadline (the mounts'
// statvfs): the ones worth reading off the calling thread.
const WAITING = Object.freeze(layout === null ? [] : [...native.waitingGroups]);

// The options readCounters() takes, as the native module names them.
const OPTIONS = Object.freeze(layout === null ? [] : [...native.optionNames]);

module.exports = { NAMES, DEFAULTS, WAITING, OPTIONS };

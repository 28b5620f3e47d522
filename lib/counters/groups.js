'use strict';

// The counters groups, as the native module's layout names them: each is a
// property of the record beside `failures` and `durations`. Nothing in
// JavaScript lists them by hand. Off Linux the module has no layout, and
// there is no group.

const native = require('../loader/binary.js').load('system_info_counters');

const NOT_GROUPS = new Set(['failures', 'durations']);

const layout = typeof native.layout === 'string' ? JSON.parse(native.layout) : null;

const NAMES = Object.freeze(layout === null ? [] : layout.record.map(([name]) => name).filter((name) => !NOT_GROUPS.has(name)));

// The groups readCounters() reads when it is given none. The native module
// names them in `defaultGroups`; a module built before it did reads every
// group but the process table.
const DEFAULTS = Object.freeze(Array.isArray(native.defaultGroups) ? [...native.defaultGroups] : NAMES.filter((name) => name !== 'processes'));

module.exports = { NAMES, DEFAULTS };

'use strict';

// The host's raw counters for metrics pipelines (see counters.d.ts): the
// second native module of the package, found and checked as the first is.
const counters = require('./binary.js').load('system_info_counters');

module.exports = { readCounters: counters.readCounters };

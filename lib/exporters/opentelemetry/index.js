// The counters record as observable instruments of the OpenTelemetry
// semantic conventions for system, process and container metrics, on any
// meter provider of @opentelemetry/api. One batch callback reads one
// counters record per collection and records every instrument from it
// (recording.js); the instruments and the groups they are read from are in
// instruments.js.

const { DEFAULTS, resolveExclusions } = require('../exclusions.js');
const { INSTRUMENTS, CREATE } = require('./instruments.js');
const { record, utilizationState } = require('./recording.js');

// The Prometheus defaults, but every interface: lo's traffic is traffic.
const EXCLUSIONS = { ...DEFAULTS, netDevicesExclude: null };
delete EXCLUSIONS.netClassDevicesExclude;

// Recorded when asked for (`utilization: true`), as the OpenTelemetry
// Collector's host metrics make them optional: the CPU's shares alone are
// as many data points as all the rest of a small host's.
const isUtilization = (name) => name.endsWith('.utilization');

class HostMetrics {
  /**
   * @param {object} [config]
   * @param {import('@opentelemetry/api').MeterProvider} [config.meterProvider] the global one when left out
   * @param {string} [config.name] the meter's name
   */
  constructor(config = {}) {
    if (config === null || typeof config !== 'object') throw new TypeError('HostMetrics takes an options object');
    const o = {
      process: config.process !== false,
      utilization: config.utilization === true,
      filesystemTimeout: config.filesystemTimeout,
      synchronous: config.synchronous === true,
      ...resolveExclusions(config, EXCLUSIONS),
    };
    this._options = o;
    this._name = config.name ?? 'system_info_node';
    this._meterProvider = config.meterProvider;
    this._started = null;
  }

  /** Creates the instruments and their batch callback; a second call does nothing. */
  start() {
    if (this._started) return;
    const provider = this._meterProvider ?? require('@opentelemetry/api').metrics.getMeterProvider();
    const meter = provider.getMeter(this._name);
    const o = this._options;
    const instruments = {};
    const groups = new Set();
    for (const { name, kind, unit, group, description } of INSTRUMENTS) {
      if (!o.process && group === 'process') continue;
      if (!o.utilization && isUtilization(name)) continue;
      instruments[name] = meter[CREATE[kind]](name, { unit, description });
      groups.add(group);
    }
    // Only the groups some instrument is recorded from are read.
    const read = [...groups];
    const readOptions = o.filesystemTimeout === undefined ? undefined : { filesystemTimeout: o.filesystemTimeout };
    const state = utilizationState();
    let callback;
    if (o.synchronous) {
      const { readCounters } = require('../../counters/index.js');
      callback = (result) => record(readCounters(read, readOptions), o, result, instruments, state);
    } else {
      const { readCounters } = require('../../counters/off-thread.js');
      callback = async (result) => record(await readCounters(read, readOptions), o, result, instruments, state);
    }
    const observables = Object.values(instruments);
    meter.addBatchObservableCallback(callback, observables);
    this._started = { meter, callback, observables };
  }

  /** Removes the batch callback: the instruments report nothing more. */
  stop() {
    if (!this._started) return;
    const { meter, callback, observables } = this._started;
    meter.removeBatchObservableCallback(callback, observables);
    this._started = null;
  }
}

module.exports = { HostMetrics };

'use strict';

// node_power_supply_*: the supplies of sys/class/power_supply (batteries,
// mains, USB ports), a family per attribute and their words in
// node_power_supply_info.

const INFO = ['node_power_supply_info', 'gauge', 'Words a power supply reports, in labels; the value is always 1.'];

// Attribute -> [family suffix, divisor to the family's unit]. Currents,
// charges, voltages, powers and energies are in millionths (µA, µAh, µV,
// µW, µWh), temperatures in tenths of a degree.
const FIGURES = [
  ['authentic', 'authentic', 1], ['calibrate', 'calibrate', 1], ['capacity', 'capacity', 1],
  ['capacity_alert_max', 'capacity_alert_max', 1], ['capacity_alert_min', 'capacity_alert_min', 1],
  ['cycle_count', 'cyclecount', 1], ['online', 'online', 1], ['present', 'present', 1],
  ['time_to_empty_now', 'time_to_empty_seconds', 1], ['time_to_full_now', 'time_to_full_seconds', 1],
  ['current_boot', 'current_boot', 1e6], ['current_max', 'current_max', 1e6], ['current_now', 'current_ampere', 1e6],
  ['energy_empty', 'energy_empty', 1e6], ['energy_empty_design', 'energy_empty_design', 1e6],
  ['energy_full', 'energy_full', 1e6], ['energy_full_design', 'energy_full_design', 1e6],
  ['energy_now', 'energy_watthour', 1e6],
  ['voltage_boot', 'voltage_boot', 1e6], ['voltage_max', 'voltage_max', 1e6],
  ['voltage_max_design', 'voltage_max_design', 1e6], ['voltage_min', 'voltage_min', 1e6],
  ['voltage_min_design', 'voltage_min_design', 1e6], ['voltage_now', 'voltage_volt', 1e6],
  ['voltage_ocv', 'voltage_ocv', 1e6],
  ['charge_control_limit', 'charge_control_limit', 1e6], ['charge_control_limit_max', 'charge_control_limit_max', 1e6],
  ['charge_counter', 'charge_counter', 1e6], ['charge_empty', 'charge_empty', 1e6],
  ['charge_empty_design', 'charge_empty_design', 1e6], ['charge_full', 'charge_full', 1e6],
  ['charge_full_design', 'charge_full_design', 1e6], ['charge_now', 'charge_ampere', 1e6],
  ['charge_term_current', 'charge_term_current', 1e6],
  ['constant_charge_current', 'constant_charge_current', 1e6],
  ['constant_charge_current_max', 'constant_charge_current_max', 1e6],
  ['constant_charge_voltage', 'constant_charge_voltage', 1e6],
  ['constant_charge_voltage_max', 'constant_charge_voltage_max', 1e6],
  ['precharge_current', 'precharge_current', 1e6], ['input_current_limit', 'input_current_limit', 1e6],
  ['power_now', 'power_watt', 1e6],
  ['temp', 'temp_celsius', 10], ['temp_alert_max', 'temp_alert_max_celsius', 10],
  ['temp_alert_min', 'temp_alert_min_celsius', 10], ['temp_ambient', 'temp_ambient_celsius', 10],
  ['temp_ambient_max', 'temp_ambient_max_celsius', 10], ['temp_ambient_min', 'temp_ambient_min_celsius', 10],
  ['temp_max', 'temp_max_celsius', 10], ['temp_min', 'temp_min_celsius', 10],
].map(([attribute, suffix, divisor]) => [attribute, `node_power_supply_${suffix}`, divisor]);

// The words, by label name, in the order of the label names.
const WORDS = [
  ['capacity_level', 'capacityLevel'], ['charge_type', 'chargeType'], ['health', 'health'],
  ['manufacturer', 'manufacturer'], ['model_name', 'modelName'], ['power_supply', 'name'], ['scope', 'scope'],
  ['serial_number', 'serialNumber'], ['status', 'status'], ['technology', 'technology'], ['type', 'type'],
  ['usb_type', 'usbType'],
];

const { excludes } = require('../../exclusions.js');

module.exports = {
  name: 'powersupplyclass',
  group: 'powersupplyclass',
  options: {
    powerSupplyIgnored: { flag: '--collector.powersupply.ignored-supplies', kind: 'regexp', default: /^$/ },
  },
  families: [INFO, ...FIGURES.map(([, name]) => [name, 'gauge', `Power supply figure ${name.slice(18)}.`])],
  write(out, supplies, o) {
    const [kept, sets] = out.distinct(
      supplies.filter((s) => !excludes(o.powerSupplyIgnored, s.name)),
      (s) => ['power_supply', s.name],
    );
    for (const [attribute, name, divisor] of FIGURES) {
      out.family(name, 'gauge', `Power supply figure ${name.slice(18)}.`);
      for (let i = 0; i < kept.length; i++) {
        const raw = kept[i].figures[attribute];
        if (raw !== undefined) out.sample(divisor === 1 ? raw : raw / divisor, sets[i]);
      }
    }
    out.family(...INFO);
    for (const s of kept) out.sample(1, out.labels(WORDS.flatMap(([label, key]) => [label, s[key]])));
  },
};

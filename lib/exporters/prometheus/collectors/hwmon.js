'use strict';

// node_hwmon_*: the chips of sys/class/hwmon, a family per sensor type and
// property (node_hwmon_temp_celsius, node_hwmon_fan_min_rpm), the chip and
// sensor in labels. The figures come in base units; the unit names the
// family's suffix.

const CHIP_NAMES = ['node_hwmon_chip_names', 'gauge', 'Human-readable name of a chip, in the chip_name label; the value is always 1.'];
const SENSOR_LABEL = ['node_hwmon_sensor_label', 'gauge', 'Label a driver gives a sensor, in the label label; the value is always 1.'];

const SUFFIX = { volts: '_volts', celsius: '_celsius', amps: '_amps', watt: '_watt', joule: '_joule_total', rpm: '_rpm', seconds: '_seconds', ratio: '', '': '' };

// A property as a part of a family name: lower case, characters other than
// a-z, 0-9, ':' and '_' made '_', no '_' at either end.
function cleaned(text) {
  return text.toLowerCase().replace(/[^a-z0-9:_]/g, '_').replace(/^_+|_+$/g, '');
}

// The family of one sensor file: [name, type, value]. `bare` is true when
// the sensor also has a file without a property ("pwm1" beside
// "pwm1_input"), whose family the input would otherwise share.
function familyOf(s, bare) {
  if (s.type === 'beep_enable') return ['node_hwmon_beep_enabled', 'gauge', s.value === 1 ? 1 : 0];
  if (s.type === 'vrm') return ['node_hwmon_voltage_regulator_version', 'gauge', s.value];
  if (s.type === 'update_interval') return ['node_hwmon_update_interval_seconds', 'gauge', s.value];
  let name = `node_hwmon_${s.type}`;
  if (s.property === 'input') {
    if (bare) name += '_input';
  } else if (s.property !== '') {
    name += `_${cleaned(s.property)}`;
  }
  if (s.property === 'beep') name += '_enabled';
  return [name + SUFFIX[s.unit], s.unit === 'joule' ? 'counter' : 'gauge', s.value];
}

function helpOf(name) {
  return `Hardware monitor sensor figure ${name.slice('node_hwmon_'.length)}.`;
}

module.exports = {
  name: 'hwmon',
  group: 'hwmon',
  families: [CHIP_NAMES, SENSOR_LABEL],
  write(out, chips) {
    const [named] = out.distinct(chips, (c) => ['chip', c.chip]);
    out.family(...CHIP_NAMES);
    for (const c of named) {
      if (c.chipName !== undefined) out.sample(1, out.labels(['chip', c.chip, 'chip_name', c.chipName]));
    }
    for (const c of named) {
      const bare = new Set(c.sensors.filter((s) => s.property === '').map((s) => s.sensor));
      for (const s of c.sensors) {
        if (s.label !== undefined) {
          out.family(...SENSOR_LABEL);
          out.sample(1, out.labels(['chip', c.chip, 'label', s.label, 'sensor', s.sensor]));
          continue;
        }
        const [name, type, value] = familyOf(s, bare.has(s.sensor));
        out.family(name, type, helpOf(name));
        out.sample(value, out.labels(['chip', c.chip, 'sensor', s.sensor]));
      }
    }
  },
};

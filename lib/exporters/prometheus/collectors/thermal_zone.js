'use strict';

// node_thermal_zone_* and node_cooling_device_*: sys/class/thermal.

const ZONE = ['node_thermal_zone_temp', 'gauge', 'Temperature of a thermal zone, in degrees Celsius.'];
const CUR = ['node_cooling_device_cur_state', 'gauge', 'Current throttle state of a cooling device.'];
const MAX = ['node_cooling_device_max_state', 'gauge', 'Highest throttle state a cooling device can take.'];

module.exports = {
  name: 'thermal_zone',
  group: 'thermal_zone',
  families: [ZONE, CUR, MAX],
  write(out, thermal) {
    const [zones, zoneSets] = out.distinct(thermal.zones, (z) => ['type', z.type, 'zone', z.zone]);
    if (zones.length > 0) out.family(...ZONE);
    for (let i = 0; i < zones.length; i++) out.sample(zones[i].celsius, zoneSets[i]);
    const [devices, sets] = out.distinct(thermal.coolingDevices, (d) => ['name', d.name, 'type', d.type]);
    if (devices.length === 0) return;
    out.family(...CUR);
    for (let i = 0; i < devices.length; i++) out.sample(devices[i].curState, sets[i]);
    out.family(...MAX);
    for (let i = 0; i < devices.length; i++) out.sample(devices[i].maxState, sets[i]);
  },
};

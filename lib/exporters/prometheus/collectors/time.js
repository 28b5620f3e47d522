'use strict';

// node_time_*: the system clock, the local time zone and the kernel's clock
// sources.

module.exports = {
  name: 'time',
  group: 'time',
  families: [
    ['node_time_clocksource_available_info', 'gauge', 'A clock source the kernel can use, in labels; the value is always 1.'],
    ['node_time_clocksource_current_info', 'gauge', 'The clock source the kernel uses, in labels; the value is always 1.'],
  ],
  write(out, time) {
    out.family('node_time_seconds', 'gauge', 'The system time, in seconds since the Unix epoch.');
    out.sample(time.seconds, out.NO_LABELS);
    if (time.zone !== undefined) {
      out.family('node_time_zone_offset_seconds', 'gauge', 'The local time zone\'s offset east of UTC, in seconds.');
      out.sample(time.zoneOffsetSeconds, out.labels(['time_zone', time.zone]));
    }
    out.family('node_time_clocksource_available_info', 'gauge', 'A clock source the kernel can use, in labels; the value is always 1.');
    for (const c of time.clockSources) {
      for (const name of c.available) out.sample(1, out.labels(['clocksource', name, 'device', c.device]));
    }
    out.family('node_time_clocksource_current_info', 'gauge', 'The clock source the kernel uses, in labels; the value is always 1.');
    for (const c of time.clockSources) {
      if (c.current !== undefined) out.sample(1, out.labels(['clocksource', c.current, 'device', c.device]));
    }
  },
};

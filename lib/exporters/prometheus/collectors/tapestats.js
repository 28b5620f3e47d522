'use strict';

// node_tape_*: the counters of each SCSI tape drive
// (/sys/class/scsi_tape/st<N>/stats), `device` its st<N>.

const FAMILIES = [
  ['ioNow', 'node_tape_io_now', 'gauge', 'Requests in flight to the drive.'],
  ['ioSeconds', 'node_tape_io_time_seconds_total', 'counter', 'Seconds spent on all requests to the drive, tape movement included.'],
  ['otherIos', 'node_tape_io_others_total', 'counter', 'Requests to the drive other than reads and writes (seeks, rewinds).'],
  ['readBytes', 'node_tape_read_bytes_total', 'counter', 'Bytes read from the drive.'],
  ['readSeconds', 'node_tape_read_time_seconds_total', 'counter', 'Seconds spent on reads.'],
  ['reads', 'node_tape_reads_completed_total', 'counter', 'Reads from the drive.'],
  ['residuals', 'node_tape_residual_total', 'counter', 'Reads and writes that moved less than asked (a residual count not zero).'],
  ['writeSeconds', 'node_tape_write_time_seconds_total', 'counter', 'Seconds spent on writes.'],
  ['writes', 'node_tape_writes_completed_total', 'counter', 'Writes to the drive.'],
  ['writtenBytes', 'node_tape_written_bytes_total', 'counter', 'Bytes written to the drive.'],
];

module.exports = {
  name: 'tapestats',
  group: 'tapestats',
  options: {
    tapestatsIgnoredDevices: { flag: '--collector.tapestats.ignored-devices', kind: 'regexp', default: /^$/ },
  },
  families: FAMILIES.map(([, ...f]) => f),
  write(out, tapes, o) {
    const ignored = o.tapestatsIgnoredDevices;
    const drives = ignored ? tapes.filter((t) => !ignored.test(t.device)) : tapes;
    if (drives.length === 0) return;
    const sets = drives.map((t) => out.labels(['device', t.device]));
    for (const [key, ...family] of FAMILIES) {
      if (!drives.some((t) => t[key] !== undefined)) continue;
      out.family(...family);
      for (let i = 0; i < drives.length; i++) {
        if (drives[i][key] !== undefined) out.sample(drives[i][key], sets[i]);
      }
    }
  },
};

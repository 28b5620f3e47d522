'use strict';

// node_disk_*: /proc/diskstats, and node_disk_info from udev's database.

const { DEFAULTS, excludes } = require('../../exclusions.js');

const SECTOR = 512;
const FAMILIES = [
  ['node_disk_discard_time_seconds_total', 'counter', 'Seconds spent by all discards.', (d) => d.discardSeconds],
  ['node_disk_discarded_sectors_total', 'counter', 'Sectors discarded.', (d) => (d.discardedBytes === undefined ? undefined : d.discardedBytes / SECTOR)],
  ['node_disk_discards_completed_total', 'counter', 'Discards completed.', (d) => d.discardsCompleted],
  ['node_disk_discards_merged_total', 'counter', 'Adjacent discards merged.', (d) => d.discardsMerged],
  ['node_disk_flush_requests_time_seconds_total', 'counter', 'Seconds spent by all flush requests.', (d) => d.flushSeconds],
  ['node_disk_flush_requests_total', 'counter', 'Flush requests completed.', (d) => d.flushesCompleted],
  ['node_disk_io_now', 'gauge', 'I/Os currently in progress.', (d) => d.ioInProgress],
  ['node_disk_io_time_seconds_total', 'counter', 'Seconds the device spent doing I/Os.', (d) => d.ioSeconds],
  ['node_disk_io_time_weighted_seconds_total', 'counter', 'Seconds spent doing I/Os, weighted by the I/Os in progress.', (d) => d.ioWeightedSeconds],
  ['node_disk_read_bytes_total', 'counter', 'Bytes read.', (d) => d.readBytes],
  ['node_disk_read_time_seconds_total', 'counter', 'Seconds spent by all reads.', (d) => d.readSeconds],
  ['node_disk_reads_completed_total', 'counter', 'Reads completed.', (d) => d.readsCompleted],
  ['node_disk_reads_merged_total', 'counter', 'Adjacent reads merged.', (d) => d.readsMerged],
  ['node_disk_write_time_seconds_total', 'counter', 'Seconds spent by all writes.', (d) => d.writeSeconds],
  ['node_disk_writes_completed_total', 'counter', 'Writes completed.', (d) => d.writesCompleted],
  ['node_disk_writes_merged_total', 'counter', 'Adjacent writes merged.', (d) => d.writesMerged],
  ['node_disk_written_bytes_total', 'counter', 'Bytes written.', (d) => d.writtenBytes],
];

// The device's numbers and what udev's database says of it, in labels (""
// where it says nothing, as the node exporter writes them).
const INFO = ['node_disk_info', 'gauge', 'Block device details, in labels; the value is always 1.'];
const INFO_LABELS = ['model', 'path', 'revision', 'serial', 'wwn'];

module.exports = {
  name: 'diskstats',
  group: 'disks',
  options: {
    diskDevicesExclude: { flag: '--collector.diskstats.device-exclude', kind: 'regexp', default: DEFAULTS.diskDevicesExclude },
  },
  // An excluded device's udev record is not read.
  unread: {
    option: 'undescribedDevices',
    name: (d) => d.device,
    reported: (d, o) => !excludes(o.diskDevicesExclude, d.device),
  },
  families: [...FAMILIES, INFO].map(([name, type, help]) => [name, type, help]),
  write(out, disks, o) {
    const [kept, sets] = out.distinct(
      disks.filter((d) => !excludes(o.diskDevicesExclude, d.device)),
      (d) => ['device', d.device],
    );
    for (const [name, type, help, figure] of FAMILIES) {
      out.family(name, type, help);
      for (let i = 0; i < kept.length; i++) out.sample(figure(kept[i]), sets[i]);
    }
    out.family(...INFO);
    for (const d of kept) {
      out.sample(1, out.labels(['device', d.device, 'major', d.major, 'minor', d.minor, ...INFO_LABELS.flatMap((name) => [name, d[name] ?? ''])]));
    }
  },
};

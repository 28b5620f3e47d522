'use strict';

// node_filesystem_*: each mounted file system's space and file nodes, as
// statfs(2) tells them.

const { DEFAULTS, excludes } = require('../../exclusions.js');

const FAMILIES = [
  ['node_filesystem_avail_bytes', 'gauge', 'File system space available to unprivileged users, in bytes.', (f) => f.availableBytes],
  ['node_filesystem_device_error', 'gauge', 'Whether the file system could not be asked for its figures (1) or could (0).', (f) => f.error !== undefined],
  ['node_filesystem_files', 'gauge', 'File system total file nodes.', (f) => f.files],
  ['node_filesystem_files_free', 'gauge', 'File system free file nodes.', (f) => f.filesFree],
  ['node_filesystem_free_bytes', 'gauge', 'File system free space, in bytes.', (f) => f.freeBytes],
  ['node_filesystem_readonly', 'gauge', 'Whether the file system is mounted read-only (1) or not (0).', (f) => f.readOnly],
  ['node_filesystem_size_bytes', 'gauge', 'File system size, in bytes.', (f) => f.sizeBytes],
];

module.exports = {
  name: 'filesystem',
  group: 'filesystems',
  options: {
    mountPointsExclude: { flag: '--collector.filesystem.mount-points-exclude', kind: 'regexp', default: DEFAULTS.mountPointsExclude },
    fsTypesExclude: { flag: '--collector.filesystem.fs-types-exclude', kind: 'regexp', default: DEFAULTS.fsTypesExclude },
  },
  // An excluded mount's statvfs is not asked.
  unread: {
    option: 'unaskedMounts',
    name: (f) => f.mountPoint,
    reported: (f, o) => !excludes(o.mountPointsExclude, f.mountPoint) && !excludes(o.fsTypesExclude, f.fsType),
  },
  families: FAMILIES.map(([name, type, help]) => [name, type, help]),
  write(out, filesystems, o) {
    const [mounts, sets] = out.distinct(
      filesystems.filter((f) => !excludes(o.mountPointsExclude, f.mountPoint) && !excludes(o.fsTypesExclude, f.fsType)),
      (f) => ['device', f.device, 'fstype', f.fsType, 'mountpoint', f.mountPoint],
    );
    for (const [name, type, help, figure] of FAMILIES) {
      out.family(name, type, help);
      for (let i = 0; i < mounts.length; i++) out.sample(figure(mounts[i]), sets[i]);
    }
  },
};

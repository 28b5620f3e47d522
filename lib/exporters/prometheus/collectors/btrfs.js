'use strict';

// node_btrfs_*: each Btrfs file system's label, global reserve, space by
// kind of block group and profile, and its devices' sizes, labelled by the
// file system's UUID.

const FAMILIES = [
  ['node_btrfs_info', 'gauge', 'Filesystem information'],
  ['node_btrfs_global_rsv_size_bytes', 'gauge', 'Size of global reserve.'],
  ['node_btrfs_reserved_bytes', 'gauge', 'Amount of space reserved for a data type'],
  ['node_btrfs_size_bytes', 'gauge', 'Amount of space allocated for a layout/data type'],
  ['node_btrfs_used_bytes', 'gauge', 'Amount of used space by a layout/data type'],
  ['node_btrfs_allocation_ratio', 'gauge', 'Data allocation ratio for a layout/data type'],
  ['node_btrfs_device_size_bytes', 'gauge', 'Size of a device that is part of the filesystem.'],
];

module.exports = {
  name: 'btrfs',
  group: 'btrfs',
  families: FAMILIES,
  write(out, filesystems) {
    const [info, reserve, reserved, size, used, ratio, deviceSize] = FAMILIES;
    out.family(...info);
    for (const f of filesystems) out.sample(1, out.labels(['label', f.label, 'uuid', f.uuid]));
    out.family(...reserve);
    for (const f of filesystems) {
      if (f.globalReserveBytes !== undefined) out.sample(f.globalReserveBytes, out.labels(['uuid', f.uuid]));
    }
    out.family(...reserved);
    for (const f of filesystems) {
      for (const g of f.blockGroups) {
        if (g.reservedBytes !== undefined) out.sample(g.reservedBytes, out.labels(['block_group_type', g.type, 'uuid', f.uuid]));
      }
    }
    for (const [family, figure] of [[size, (p) => p.sizeBytes], [used, (p) => p.usedBytes], [ratio, (p) => p.ratio]]) {
      out.family(...family);
      for (const f of filesystems) {
        for (const g of f.blockGroups) {
          for (const p of g.profiles) {
            const value = figure(p);
            if (value !== undefined) out.sample(value, out.labels(['block_group_type', g.type, 'mode', p.profile, 'uuid', f.uuid]));
          }
        }
      }
    }
    out.family(...deviceSize);
    for (const f of filesystems) {
      for (const d of f.devices) out.sample(d.sizeBytes, out.labels(['device', d.device, 'uuid', f.uuid]));
    }
  },
};

'use strict';

// node_md_*: the software RAID arrays of /proc/mdstat, counted as the node
// exporter counts them: a raid0 or linear array requires and has every
// member it lists; an inactive one requires none and has none active; the
// others say "[raid disks/working disks]". An array that resyncs, recovers
// or checks is in that state, and has synced the blocks its sync line says
// (none while the sync waits to start); sizes are in blocks of 1 KiB.

const BLOCK = 1024;
const STATES = ['active', 'inactive', 'recovering', 'resync', 'check'];
// The sync actions that are states of their own; a reshape is not.
const SYNC_STATES = { recovery: 'recovering', check: 'check', resync: 'resync' };

const FAMILIES = [
  ['node_md_disks', 'gauge', 'Member disks of the array, by state (active, failed, spare).'],
  ['node_md_disks_required', 'gauge', 'Disks the array needs.'],
  ['node_md_state', 'gauge', 'Whether the array is in the state (1) or not (0).'],
  ['node_md_blocks', 'gauge', 'Size of the array, in blocks of 1 KiB.'],
  ['node_md_blocks_synced', 'gauge', 'Blocks of the array synced so far, in blocks of 1 KiB.'],
];

function described(a) {
  const striped = a.personality === 'raid0' || a.personality === 'linear';
  const required = striped ? a.components : a.active ? a.raidDisks : 0;
  const active = striped ? a.components : a.active ? a.workingDisks : 0;
  const syncing = a.syncAction === undefined ? undefined : SYNC_STATES[a.syncAction];
  const state = syncing ?? (a.active ? 'active' : 'inactive');
  const blocks = a.sizeBytes === undefined ? undefined : a.sizeBytes / BLOCK;
  let synced = blocks;
  if (syncing !== undefined) synced = a.syncWaiting ? 0 : a.syncDoneBytes === undefined ? undefined : a.syncDoneBytes / BLOCK;
  return { required, active, state, blocks, synced };
}

module.exports = {
  name: 'mdadm',
  group: 'mdadm',
  sources: ['/proc/mdstat'],
  families: FAMILIES,
  write(out, arrays) {
    const [disks, required, state, blocks, synced] = FAMILIES;
    const [kept, sets] = out.distinct(arrays, (a) => ['device', a.device]);
    const figures = kept.map(described);
    out.family(...disks);
    kept.forEach((a, i) => {
      out.sample(figures[i].active, out.labels(['device', a.device, 'state', 'active']));
      out.sample(a.faulty, out.labels(['device', a.device, 'state', 'failed']));
      out.sample(a.spare, out.labels(['device', a.device, 'state', 'spare']));
    });
    out.family(...required);
    kept.forEach((a, i) => out.sample(figures[i].required, sets[i]));
    out.family(...state);
    kept.forEach((a, i) => {
      for (const s of STATES) out.sample(figures[i].state === s, out.labels(['device', a.device, 'state', s]));
    });
    out.family(...blocks);
    kept.forEach((a, i) => out.sample(figures[i].blocks, sets[i]));
    out.family(...synced);
    kept.forEach((a, i) => out.sample(figures[i].synced, sets[i]));
  },
};

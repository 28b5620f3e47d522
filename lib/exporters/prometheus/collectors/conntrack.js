'use strict';

// node_nf_conntrack_*: the connection tracker's table and statistics
// (gauges, as the node exporter types even the statistics).

const FAMILIES = [
  ['node_nf_conntrack_entries', 'Connections in the tracker\'s table.', 'entries'],
  ['node_nf_conntrack_entries_limit', 'Size of the tracker\'s table.', 'entriesLimit'],
  ['node_nf_conntrack_stat_found', 'Searches of the table that found an entry.', 'found'],
  ['node_nf_conntrack_stat_invalid', 'Packets the tracker could not track.', 'invalid'],
  ['node_nf_conntrack_stat_ignore', 'Packets already tracked, or not to be.', 'ignore'],
  ['node_nf_conntrack_stat_insert', 'Entries inserted in the table.', 'insert'],
  ['node_nf_conntrack_stat_insert_failed', 'Entries whose insertion failed.', 'insertFailed'],
  ['node_nf_conntrack_stat_drop', 'Packets dropped for a failed new entry.', 'drop'],
  ['node_nf_conntrack_stat_early_drop', 'Entries dropped to make room in a full table.', 'earlyDrop'],
  ['node_nf_conntrack_stat_search_restart', 'Table searches restarted after a resize.', 'searchRestart'],
];

module.exports = {
  name: 'conntrack',
  group: 'conntrack',
  families: FAMILIES.map(([name, help]) => [name, 'gauge', help]),
  write(out, conntrack) {
    for (const [name, help, field] of FAMILIES) {
      if (conntrack[field] === undefined) continue;
      out.family(name, 'gauge', help);
      out.sample(conntrack[field], out.NO_LABELS);
    }
  },
};

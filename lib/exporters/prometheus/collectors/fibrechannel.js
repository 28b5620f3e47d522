'use strict';

// node_fibrechannel_*: each Fibre Channel host adapter of sys/class/fc_host,
// its port's attributes as an info series and its statistics as counters,
// named as the node exporter 1.5 names them.

// Family suffix, statistics file.
const COUNTERS = [
  ['dumped_frames_total', 'dumped_frames', 'Frames dumped.'],
  ['error_frames_total', 'error_frames', 'Frames received in error.'],
  ['invalid_crc_total', 'invalid_crc_count', 'Frames received with a bad CRC.'],
  ['rx_frames_total', 'rx_frames', 'Frames received.'],
  ['rx_words_total', 'rx_words', 'Words received.'],
  ['tx_frames_total', 'tx_frames', 'Frames sent.'],
  ['tx_words_total', 'tx_words', 'Words sent.'],
  ['seconds_since_last_reset_total', 'seconds_since_last_reset', 'Seconds since the statistics were last reset.'],
  ['invalid_tx_words_total', 'invalid_tx_word_count', 'Invalid words sent.'],
  ['link_failure_total', 'link_failure_count', 'Link failures.'],
  ['loss_of_sync_total', 'loss_of_sync_count', 'Losses of synchronisation.'],
  ['loss_of_signal_total', 'loss_of_signal_count', 'Losses of signal.'],
  ['nos_total', 'nos_count', 'Not-operational primitive sequences received.'],
  ['fcp_packet_aborts_total', 'fcp_packet_aborts', 'FCP exchanges aborted.'],
];

// Label, record field; the identifiers written without their "0x".
const INFO = [
  ['speed', 'speed'],
  ['port_state', 'portState'],
  ['port_type', 'portType'],
  ['symbolic_name', 'symbolicName'],
  ['port_id', 'portId', true],
  ['port_name', 'portName', true],
  ['fabric_name', 'fabricName', true],
  ['dev_loss_tmo', 'devLossTmo'],
  ['supported_classes', 'supportedClasses'],
  ['supported_speeds', 'supportedSpeeds'],
];
const INFO_HELP = 'A Fibre Channel host adapter and its port.';

const bare = (v) => (v.startsWith('0x') ? v.slice(2) : v);

module.exports = {
  name: 'fibrechannel',
  group: 'fibrechannel',
  families: [
    ['node_fibrechannel_info', 'gauge', INFO_HELP],
    ...COUNTERS.map(([suffix, , help]) => [`node_fibrechannel_${suffix}`, 'counter', help]),
  ],
  write(out, hosts) {
    if (hosts.length === 0) return;
    out.family('node_fibrechannel_info', 'gauge', INFO_HELP);
    for (const h of hosts) {
      const pairs = ['fc_host', h.host];
      for (const [label, field, hex] of INFO) pairs.push(label, hex ? bare(h[field] ?? '') : (h[field] ?? ''));
      out.sample(1, out.labels(pairs));
    }
    const sets = hosts.map((h) => out.labels(['fc_host', h.host]));
    for (const [suffix, file, help] of COUNTERS) {
      out.family(`node_fibrechannel_${suffix}`, 'counter', help);
      for (let i = 0; i < hosts.length; i++) out.sample(hosts[i].statistics[file], sets[i]);
    }
  },
};

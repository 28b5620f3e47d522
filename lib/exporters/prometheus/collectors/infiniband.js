'use strict';

// node_infiniband_*: each InfiniBand adapter of /sys/class/infiniband and
// its ports: state, rate and the counters of counters/ (and the 64-bit
// ones of counters_ext/, the "legacy" families). The data counters count
// units of 4 octets; these families are in bytes.

const INFO = ['node_infiniband_info', 'gauge', 'InfiniBand adapter details, in labels; the value is always 1.'];
const PORT = [
  ['node_infiniband_state_id', 'gauge', 'Port state: 1 down, 2 init, 3 armed, 4 active, 5 active defer.', (p) => p.stateId],
  ['node_infiniband_physical_state_id', 'gauge', 'Physical port state: 2 polling, 3 disabled, 5 link up, ...', (p) => p.physicalStateId],
  ['node_infiniband_rate_bytes_per_second', 'gauge', 'Signalling rate of the port, in bytes per second.', (p) => p.rateBytesPerSecond],
];
// [file, family suffix, help, scale]
const COUNTERS = [
  ['excessive_buffer_overrun_errors', 'excessive_buffer_overrun_errors_total', 'Times the port saw consecutive flow control overruns.'],
  ['link_downed', 'link_downed_total', 'Times the link went down after failing to recover.'],
  ['link_error_recovery', 'link_error_recovery_total', 'Times the link recovered from an error.'],
  ['local_link_integrity_errors', 'local_link_integrity_errors_total', 'Times local physical errors passed their threshold.'],
  ['multicast_rcv_packets', 'multicast_packets_received_total', 'Multicast packets received, errors included.'],
  ['multicast_xmit_packets', 'multicast_packets_transmitted_total', 'Multicast packets transmitted, errors included.'],
  ['port_rcv_constraint_errors', 'port_constraint_errors_received_total', 'Received packets discarded for constraints.'],
  ['port_xmit_constraint_errors', 'port_constraint_errors_transmitted_total', 'Packets not transmitted for constraints.'],
  ['port_rcv_data', 'port_data_received_bytes_total', 'Data received on the port, in bytes.', 4],
  ['port_xmit_data', 'port_data_transmitted_bytes_total', 'Data transmitted on the port, in bytes.', 4],
  ['port_rcv_discards', 'port_discards_received_total', 'Received packets the port discarded.'],
  ['port_xmit_discards', 'port_discards_transmitted_total', 'Outbound packets the port discarded (down or congested).'],
  ['port_rcv_errors', 'port_errors_received_total', 'Packets with errors received on the port.'],
  ['port_rcv_packets', 'port_packets_received_total', 'Packets received on the port, errors included.'],
  ['port_xmit_packets', 'port_packets_transmitted_total', 'Packets transmitted on the port, errors included.'],
  ['port_rcv_remote_physical_errors', 'port_receive_remote_physical_errors_total', 'Received packets marked bad by a remote end.'],
  ['port_rcv_switch_relay_errors', 'port_receive_switch_relay_errors_total', 'Received packets a switch could not forward.'],
  ['port_xmit_wait', 'port_transmit_wait_total', 'Ticks the port had data to send and sent none.'],
  ['symbol_error', 'symbol_error_total', 'Minor link errors on the physical lanes.'],
  ['unicast_rcv_packets', 'unicast_packets_received_total', 'Unicast packets received, errors included.'],
  ['unicast_xmit_packets', 'unicast_packets_transmitted_total', 'Unicast packets transmitted, errors included.'],
  ['VL15_dropped', 'vl15_dropped_total', 'Incoming VL15 packets dropped for want of resources.'],
];
const LEGACY = [
  ['port_multicast_rcv_packets', 'legacy_multicast_packets_received_total', 'Multicast packets received (64-bit counter).'],
  ['port_multicast_xmit_packets', 'legacy_multicast_packets_transmitted_total', 'Multicast packets transmitted (64-bit counter).'],
  ['port_rcv_data_64', 'legacy_data_received_bytes_total', 'Data received, in bytes (64-bit counter).', 4],
  ['port_xmit_data_64', 'legacy_data_transmitted_bytes_total', 'Data transmitted, in bytes (64-bit counter).', 4],
  ['port_rcv_packets_64', 'legacy_packets_received_total', 'Packets received (64-bit counter).'],
  ['port_xmit_packets_64', 'legacy_packets_transmitted_total', 'Packets transmitted (64-bit counter).'],
  ['port_unicast_rcv_packets', 'legacy_unicast_packets_received_total', 'Unicast packets received (64-bit counter).'],
  ['port_unicast_xmit_packets', 'legacy_unicast_packets_transmitted_total', 'Unicast packets transmitted (64-bit counter).'],
];

const counterFamily = ([, suffix, help]) => [`node_infiniband_${suffix}`, 'counter', help];

module.exports = {
  name: 'infiniband',
  group: 'infiniband',
  families: [INFO, ...PORT.map(([name, type, help]) => [name, type, help]), ...COUNTERS.map(counterFamily), ...LEGACY.map(counterFamily)],
  write(out, devices) {
    out.family(...INFO);
    for (const d of devices) {
      out.sample(
        1,
        out.labels(['board_id', d.boardId, 'device', d.device, 'firmware_version', d.firmwareVersion, 'hca_type', d.hcaType]),
      );
    }
    const ports = [];
    for (const d of devices) {
      for (const p of d.ports) ports.push([p, out.labels(['device', d.device, 'port', String(p.port)])]);
    }
    for (const [name, type, help, figure] of PORT) {
      out.family(name, type, help);
      for (const [p, set] of ports) out.sample(figure(p), set);
    }
    for (const [list, of] of [[COUNTERS, (p) => p.counters], [LEGACY, (p) => p.countersExt]]) {
      for (const row of list) {
        const [file, , , scale = 1] = row;
        out.family(...counterFamily(row));
        for (const [p, set] of ports) {
          const value = of(p)[file];
          if (value !== undefined) out.sample(value * scale, set);
        }
      }
    }
  },
};

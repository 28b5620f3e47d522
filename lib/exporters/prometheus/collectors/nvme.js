'use strict';

// node_nvme_info: each NVMe controller of /sys/class/nvme, its model,
// serial number, firmware and state in labels.

const INFO = ['node_nvme_info', 'gauge', 'NVMe controller details, in labels; the value is always 1.'];

module.exports = {
  name: 'nvme',
  group: 'nvme',
  families: [INFO],
  write(out, controllers) {
    out.family(...INFO);
    for (const c of controllers) {
      out.sample(
        1,
        out.labels([
          'device', c.device,
          'firmware_revision', c.firmwareRevision,
          'model', c.model,
          'serial', c.serial,
          'state', c.state,
        ]),
      );
    }
  },
};

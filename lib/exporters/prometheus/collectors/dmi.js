'use strict';

// node_dmi_info: what the firmware's DMI tables say of the machine
// (/sys/class/dmi/id), each attribute a label. An attribute this kernel
// lacks, or one only root may read, has no label. chassis_type is not a
// label: the node exporter 1.5 leaves it out.

const INFO = [
  'node_dmi_info',
  'gauge',
  'The machine, its board and its BIOS as the firmware describes them, in labels; the value is always 1.',
];

module.exports = {
  name: 'dmi',
  group: 'dmi',
  families: [INFO],
  write(out, dmi) {
    if (dmi === null) return;
    out.family(...INFO);
    out.sample(
      1,
      out.labels([
        'bios_date', dmi.biosDate,
        'bios_release', dmi.biosRelease,
        'bios_vendor', dmi.biosVendor,
        'bios_version', dmi.biosVersion,
        'board_asset_tag', dmi.boardAssetTag,
        'board_name', dmi.boardName,
        'board_serial', dmi.boardSerial,
        'board_vendor', dmi.boardVendor,
        'board_version', dmi.boardVersion,
        'chassis_asset_tag', dmi.chassisAssetTag,
        'chassis_serial', dmi.chassisSerial,
        'chassis_vendor', dmi.chassisVendor,
        'chassis_version', dmi.chassisVersion,
        'product_family', dmi.productFamily,
        'product_name', dmi.productName,
        'product_serial', dmi.productSerial,
        'product_sku', dmi.productSku,
        'product_uuid', dmi.productUuid,
        'product_version', dmi.productVersion,
        'system_vendor', dmi.systemVendor,
      ]),
    );
  },
};

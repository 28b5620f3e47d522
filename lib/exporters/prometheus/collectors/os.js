'use strict';

// node_os_info, node_os_version: /etc/os-release (else /usr/lib/os-release).

const INFO = ['node_os_info', 'gauge', 'The operating system\'s identification, in labels; the value is always 1.'];
const VERSION = ['node_os_version', 'gauge', 'The operating system\'s VERSION_ID as a number.'];

module.exports = {
  name: 'os',
  group: 'os',
  families: [INFO, VERSION],
  write(out, os) {
    if (os === null) return;
    const v = (field) => os[field] ?? '';
    out.family(...INFO);
    out.sample(1, out.labels([
      'build_id', v('buildId'), 'id', v('id'), 'id_like', v('idLike'), 'image_id', v('imageId'),
      'image_version', v('imageVersion'), 'name', v('name'), 'pretty_name', v('prettyName'),
      'variant', v('variant'), 'variant_id', v('variantId'), 'version', v('version'),
      'version_codename', v('versionCodename'), 'version_id', v('versionId'),
    ]));
    // As the node exporter 1.5: no version without a positive number.
    if (!(os.versionNumber > 0)) return;
    out.family(...VERSION);
    out.sample(os.versionNumber, out.labels(['id', v('id'), 'id_like', v('idLike'), 'name', v('name')]));
  },
};

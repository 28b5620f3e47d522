'use strict';

// node_filefd_*: /proc/sys/fs/file-nr.

module.exports = {
  name: 'filefd',
  group: 'filefd',
  families: [
    ['node_filefd_allocated', 'gauge', 'File descriptors allocated by the kernel.'],
    ['node_filefd_maximum', 'gauge', 'Most file descriptors the kernel allocates.'],
  ],
  write(out, filefd) {
    out.family('node_filefd_allocated', 'gauge', 'File descriptors allocated by the kernel.');
    out.sample(filefd.allocated, out.NO_LABELS);
    out.family('node_filefd_maximum', 'gauge', 'Most file descriptors the kernel allocates.');
    out.sample(filefd.maximum, out.NO_LABELS);
  },
};

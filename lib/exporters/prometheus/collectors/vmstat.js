'use strict';

// node_vmstat_*: the lines of /proc/vmstat the field filter keeps.

module.exports = {
  name: 'vmstat',
  group: 'vmstat',
  options: {
    vmstatFields: { flag: '--collector.vmstat.fields', kind: 'regexp', default: /^(oom_kill|pgpg|pswp|pg.*fault).*/ },
  },
  families: [],
  write(out, vmstat, o) {
    for (const field of Object.keys(vmstat)) {
      if (o.vmstatFields && !o.vmstatFields.test(field)) continue;
      out.family(`node_vmstat_${field}`, 'untyped', `/proc/vmstat field ${field}.`);
      out.sample(vmstat[field], out.NO_LABELS);
    }
  },
};

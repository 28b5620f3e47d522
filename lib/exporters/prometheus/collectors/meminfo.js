'use strict';

// node_memory_*: every field of /proc/meminfo.

// node_memory_<Field>: the kernel's name with "(x)" written "_x", then
// "_bytes" unless the line has no unit (the HugePages_ counts). Built once
// per field name, with its help.
const names = new Map();
function familyOf(field) {
  let family = names.get(field);
  if (family === undefined) {
    const base = field.replace(/\((.*)\)/, '_$1').replace(/[^a-zA-Z0-9_]/g, '_');
    family = [`node_memory_${base}${/^HugePages_/.test(field) ? '' : '_bytes'}`, `Memory information field ${field.replace(/[\\\n]/g, '_')}.`];
    names.set(field, family);
  }
  return family;
}

module.exports = {
  name: 'meminfo',
  group: 'memory',
  families: [],
  write(out, memory) {
    for (const field of Object.keys(memory)) {
      const [name, help] = familyOf(field);
      out.family(name, 'gauge', help);
      out.sample(memory[field], out.NO_LABELS);
    }
  },
};

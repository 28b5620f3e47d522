'use strict';

// node_selinux_*: whether SELinux is on and, when it is, its modes
// (1 enforcing, 0 permissive, -1 disabled).

const MODES = [
  ['node_selinux_config_mode', 'gauge', 'The SELinux mode the configuration asks for at boot: 1 enforcing, 0 permissive, -1 disabled.', 'configMode'],
  ['node_selinux_current_mode', 'gauge', 'The SELinux mode enforced now: 1 enforcing, 0 permissive, -1 disabled.', 'currentMode'],
];

module.exports = {
  name: 'selinux',
  group: 'selinux',
  families: MODES.map(([name, type, help]) => [name, type, help]),
  write(out, selinux) {
    out.family('node_selinux_enabled', 'gauge', 'Whether SELinux is enabled (1) or not (0).');
    out.sample(selinux.enabled, out.NO_LABELS);
    if (!selinux.enabled) return;
    for (const [name, type, help, field] of MODES) {
      out.family(name, type, help);
      out.sample(selinux[field], out.NO_LABELS);
    }
  },
};

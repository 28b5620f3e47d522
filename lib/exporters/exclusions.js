'use strict';

// The exclusions both exporters apply to mounts, disks and interfaces: the
// node exporter's defaults, and the one rule that reads them from options.

const DEFAULTS = Object.freeze({
  mountPointsExclude: /^\/(dev|proc|run|sys|mnt|media|var\/lib\/docker\/.+|var\/lib\/containers\/storage\/.+)($|\/)/,
  fsTypesExclude:
    /^(autofs|binfmt_misc|bpf|cgroup2?|configfs|debugfs|devpts|devtmpfs|fusectl|hugetlbfs|iso9660|mqueue|nsfs|overlay|proc|procfs|pstore|rpc_pipefs|securityfs|selinuxfs|squashfs|sysfs|tracefs)$/,
  diskDevicesExclude: /^(ram|loop|fd|(h|s|v|xv)d[a-z]|nvme\d+n\d+p)\d+$/,
  netDevicesExclude: /^lo$/,
  netClassDevicesExclude: null,
});

// True when the name is excluded; a null exclusion excludes nothing.
function excludes(re, name) {
  if (re === null) return false;
  re.lastIndex = 0;
  return re.test(name);
}

// The exclusions of `options` named in `defaults`, each a RegExp or null,
// the default where left out; throws a TypeError for any other value.
function resolveExclusions(options, defaults) {
  const resolved = {};
  for (const key of Object.keys(defaults)) {
    const value = options[key];
    if (value === undefined) resolved[key] = defaults[key];
    else if (value === null || value instanceof RegExp) resolved[key] = value;
    else throw new TypeError(`options.${key} must be a RegExp, or null for no exclusion`);
  }
  return resolved;
}

module.exports = { DEFAULTS, excludes, resolveExclusions };

'use strict';

// The counters record in the Prometheus text exposition format 0.0.4, under
// the names, types and labels of the Prometheus node exporter (host), of
// cAdvisor (the calling process's control group) and of prom-client's default
// metrics (the calling process), so that existing dashboards and queries work
// unchanged. Help texts are ours.
//
// Rendering is one pass over the record into one string: the label text of a
// device, mount or interface is built once and reused by every family that
// carries it, and a family's header is written with its first sample.

const CONTENT_TYPE = 'text/plain; version=0.0.4; charset=utf-8';
const OPENMETRICS_CONTENT_TYPE = 'application/openmetrics-text; version=1.0.0; charset=utf-8';

const { DEFAULTS, excludes, resolveExclusions } = require('./exclusions.js');

// ---------------------------------------------------------------- label text

const ESCAPED = /[\\"\n]/g;
const ESCAPES = { '\\': '\\\\', '"': '\\"', '\n': '\\n' };
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;
const LONE_SURROGATES = new RegExp(LONE_SURROGATE.source, 'g');

// A label value as the format writes it: backslash, double quote and line
// feed escaped, and a lone surrogate (a name that was not valid UTF-8) made
// U+FFFD, so that the UTF-8 of the body is valid and no value breaks a line.
function labelValue(value) {
  let s = String(value);
  if (typeof s.isWellFormed === 'function' ? !s.isWellFormed() : LONE_SURROGATE.test(s)) {
    s = s.replace(LONE_SURROGATES, '\uFFFD');
  }
  ESCAPED.lastIndex = 0;
  return ESCAPED.test(s) ? s.replace(ESCAPED, (c) => ESCAPES[c]) : s;
}

// A label set both as the text of a sample (`{device="sda"}`) and as the
// object prom-client takes; pairs are [name, value, name, value, ...].
function labelSet(pairs) {
  const obj = {};
  let text = '';
  for (let i = 0; i < pairs.length; i += 2) {
    if (pairs[i + 1] === undefined) continue;
    obj[pairs[i]] = String(pairs[i + 1]);
    text += `${text === '' ? '{' : ','}${pairs[i]}="${labelValue(pairs[i + 1])}"`;
  }
  return { text: text === '' ? '' : `${text}}`, obj };
}

const NO_LABELS = labelSet([]);

const COLLECTOR_LABELS = new Map();
function collectorLabels(name) {
  let set = COLLECTOR_LABELS.get(name);
  if (set === undefined) COLLECTOR_LABELS.set(name, (set = labelSet(['collector', name])));
  return set;
}

// A sample value: Go's float syntax for the infinities and NaN, a boolean
// as 1 or 0.
function number(v) {
  if (typeof v === 'boolean') return v ? '1' : '0';
  if (Number.isFinite(v)) return String(v);
  if (v === Infinity) return '+Inf';
  if (v === -Infinity) return '-Inf';
  return 'NaN';
}

// ---------------------------------------------------------------- sinks

// The exposition text. A family's `# HELP` and `# TYPE` lines are written
// with its first sample, so a family with no sample writes nothing.
class TextSink {
  constructor() {
    this.text = '';
    this.name = '';
    this.head = null;
  }
  family(name, type, help) {
    this.name = name;
    this.head = `# HELP ${name} ${help}\n# TYPE ${name} ${type}\n`;
  }
  sample(value, labels) {
    if (value === undefined || value === null) return;
    if (this.head !== null) {
      this.text += this.head;
      this.head = null;
    }
    this.text += `${this.name}${labels.text} ${number(value)}\n`;
  }
}

// OpenMetrics 1.0: a counter family is named without its `_total` suffix in
// its HELP and TYPE lines, its samples keep it; a counter whose name has no
// such suffix is written `unknown`, so that its series keep their names.
// HELP escapes the double quote too. The caller ends the text with `# EOF`.
class OpenMetricsSink extends TextSink {
  family(name, type, help) {
    this.name = name;
    const counter = type === 'counter' && name.endsWith('_total');
    const family = counter ? name.slice(0, -6) : name;
    const omType = counter ? 'counter' : type === 'counter' ? 'unknown' : type;
    this.head = `# HELP ${family} ${help.replace(/"/g, '\\"')}\n# TYPE ${family} ${omType}\n`;
  }
}

// prom-client's metric objects: { name, help, type, values: [{ value, labels }] }.
class JsonSink {
  constructor() {
    this.families = new Map();
    this.current = null;
  }
  family(name, type, help) {
    this.current = this.families.get(name);
    if (!this.current) {
      this.current = { name, help, type, values: [] };
      this.families.set(name, this.current);
    }
  }
  sample(value, labels) {
    if (value === undefined || value === null) return;
    this.current.values.push({ value: typeof value === 'boolean' ? Number(value) : value, labels: labels.obj });
  }
}

// ---------------------------------------------------------------- families

// Families over a list of entries (disks, interfaces, mounts): name, type,
// help, and the entry's figure (undefined: no sample).
const CPU_MODES = ['user', 'nice', 'system', 'idle', 'iowait', 'irq', 'softirq', 'steal'];
const CPU_GUEST_MODES = [
  ['user', 'guest'],
  ['nice', 'guestNice'],
];

const FILESYSTEM_FAMILIES = [
  ['node_filesystem_avail_bytes', 'gauge', 'File system space available to unprivileged users, in bytes.', (f) => f.availableBytes],
  ['node_filesystem_device_error', 'gauge', 'Whether the file system could not be asked for its figures (1) or could (0).', (f) => f.error !== undefined],
  ['node_filesystem_files', 'gauge', 'File system total file nodes.', (f) => f.files],
  ['node_filesystem_files_free', 'gauge', 'File system free file nodes.', (f) => f.filesFree],
  ['node_filesystem_free_bytes', 'gauge', 'File system free space, in bytes.', (f) => f.freeBytes],
  ['node_filesystem_readonly', 'gauge', 'Whether the file system is mounted read-only (1) or not (0).', (f) => f.readOnly],
  ['node_filesystem_size_bytes', 'gauge', 'File system size, in bytes.', (f) => f.sizeBytes],
];

const SECTOR = 512;
const DISK_FAMILIES = [
  ['node_disk_discard_time_seconds_total', 'counter', 'Seconds spent by all discards.', (d) => d.discardSeconds],
  ['node_disk_discarded_sectors_total', 'counter', 'Sectors discarded.', (d) => (d.discardedBytes === undefined ? undefined : d.discardedBytes / SECTOR)],
  ['node_disk_discards_completed_total', 'counter', 'Discards completed.', (d) => d.discardsCompleted],
  ['node_disk_discards_merged_total', 'counter', 'Adjacent discards merged.', (d) => d.discardsMerged],
  ['node_disk_flush_requests_time_seconds_total', 'counter', 'Seconds spent by all flush requests.', (d) => d.flushSeconds],
  ['node_disk_flush_requests_total', 'counter', 'Flush requests completed.', (d) => d.flushesCompleted],
  ['node_disk_io_now', 'gauge', 'I/Os currently in progress.', (d) => d.ioInProgress],
  ['node_disk_io_time_seconds_total', 'counter', 'Seconds the device spent doing I/Os.', (d) => d.ioSeconds],
  ['node_disk_io_time_weighted_seconds_total', 'counter', 'Seconds spent doing I/Os, weighted by the I/Os in progress.', (d) => d.ioWeightedSeconds],
  ['node_disk_read_bytes_total', 'counter', 'Bytes read.', (d) => d.readBytes],
  ['node_disk_read_time_seconds_total', 'counter', 'Seconds spent by all reads.', (d) => d.readSeconds],
  ['node_disk_reads_completed_total', 'counter', 'Reads completed.', (d) => d.readsCompleted],
  ['node_disk_reads_merged_total', 'counter', 'Adjacent reads merged.', (d) => d.readsMerged],
  ['node_disk_write_time_seconds_total', 'counter', 'Seconds spent by all writes.', (d) => d.writeSeconds],
  ['node_disk_writes_completed_total', 'counter', 'Writes completed.', (d) => d.writesCompleted],
  ['node_disk_writes_merged_total', 'counter', 'Adjacent writes merged.', (d) => d.writesMerged],
  ['node_disk_written_bytes_total', 'counter', 'Bytes written.', (d) => d.writtenBytes],
];

// node_disk_info stands between these in the families' order: the
// device's numbers and what udev's database says of it, in labels ("" where
// it says nothing, as the node exporter writes them).
const DISK_INFO = ['node_disk_info', 'gauge', 'Block device details, in labels; the value is always 1.'];
const DISK_FAMILIES_BEFORE_INFO = DISK_FAMILIES.filter(([name]) => name < DISK_INFO[0]);
const DISK_FAMILIES_AFTER_INFO = DISK_FAMILIES.filter(([name]) => name > DISK_INFO[0]);
const DISK_INFO_LABELS = ['model', 'path', 'revision', 'serial', 'wwn'];

function diskInfoLabels(d) {
  const values = DISK_INFO_LABELS.map((name) => d[name] ?? '');
  return cachedLabels(`diskinfo\0${d.device}\0${d.major}\0${d.minor}\0${values.join('\0')}`, () => [
    'device', d.device, 'major', d.major, 'minor', d.minor,
    ...DISK_INFO_LABELS.flatMap((name, i) => [name, values[i]]),
  ]);
}

// /proc/net/dev, as the node exporter's netdev collector names it.
const NETDEV_FAMILIES = [
  ['receive_bytes', 'receiveBytes'],
  ['receive_compressed', 'receiveCompressed'],
  ['receive_drop', 'receiveDropped'],
  ['receive_errs', 'receiveErrors'],
  ['receive_fifo', 'receiveFifo'],
  ['receive_frame', 'receiveFrame'],
  ['receive_multicast', 'receiveMulticast'],
  ['receive_packets', 'receivePackets'],
  ['transmit_bytes', 'transmitBytes'],
  ['transmit_carrier', 'transmitCarrier'],
  ['transmit_colls', 'transmitCollisions'],
  ['transmit_compressed', 'transmitCompressed'],
  ['transmit_drop', 'transmitDropped'],
  ['transmit_errs', 'transmitErrors'],
  ['transmit_fifo', 'transmitFifo'],
  ['transmit_packets', 'transmitPackets'],
].map(([stat, field]) => [
  `node_network_${stat}_total`,
  'counter',
  `Network device statistic ${stat} (/proc/net/dev).`,
  (n) => n[field],
]);

// /sys/class/net, as its netclass collector names it.
const NETCLASS_FAMILIES = [
  ['node_network_carrier', 'gauge', 'Whether the interface has a carrier (1) or not (0).', (n) => n.carrier],
  ['node_network_mtu_bytes', 'gauge', 'The interface MTU, in bytes.', (n) => n.mtu],
  ['node_network_speed_bytes', 'gauge', 'The link speed, in bytes per second.', (n) => n.speedBytes],
  ['node_network_up', 'gauge', 'Whether the interface operstate is "up" (1) or not (0).', (n) => n.up],
];

// The control group under cAdvisor's names, each series labelled with the
// path of the group its figure comes from as cAdvisor's `id`: version 1 may
// place the process in one group for the CPU time (cpuacct), another for
// the CPU quota (cpu) and another for the memory. A limit the kernel writes
// as "max" (Infinity in the record) has no sample: cAdvisor's own 0 would
// read as a limit of nothing.
const CGROUP_FAMILIES = [
  ['container_cpu_usage_seconds_total', 'counter', 'CPU time consumed by the control group, in seconds.', 'cpuUsageSeconds', 'cpuacctPath'],
  ['container_cpu_user_seconds_total', 'counter', 'User CPU time consumed by the control group, in seconds.', 'cpuUserSeconds', 'cpuacctPath'],
  ['container_cpu_system_seconds_total', 'counter', 'System CPU time consumed by the control group, in seconds.', 'cpuSystemSeconds', 'cpuacctPath'],
  ['container_cpu_cfs_periods_total', 'counter', 'CPU enforcement periods elapsed.', 'cpuPeriods', 'cpuPath'],
  ['container_cpu_cfs_throttled_periods_total', 'counter', 'CPU enforcement periods in which the group was throttled.', 'cpuThrottledPeriods', 'cpuPath'],
  ['container_cpu_cfs_throttled_seconds_total', 'counter', 'Time the group was throttled, in seconds.', 'cpuThrottledSeconds', 'cpuPath'],
  ['container_spec_cpu_quota', 'gauge', 'CPU quota of the group, in microseconds per period.', 'cpuQuotaMicroseconds', 'cpuPath', true],
  ['container_spec_cpu_period', 'gauge', 'CPU enforcement period of the group, in microseconds.', 'cpuPeriodMicroseconds', 'cpuPath', true],
  ['container_memory_usage_bytes', 'gauge', 'Memory used by the control group, in bytes.', 'memoryUsageBytes', 'memoryPath'],
  ['container_memory_working_set_bytes', 'gauge', 'Memory used by the control group less its inactive file cache, in bytes.', 'memoryWorkingSetBytes', 'memoryPath'],
  ['container_spec_memory_limit_bytes', 'gauge', 'Memory limit of the control group, in bytes.', 'memoryMaxBytes', 'memoryPath', true],
  ['container_memory_swap', 'gauge', 'Swap used by the control group, in bytes.', 'swapUsageBytes', 'memoryPath'],
  ['container_spec_memory_swap_limit_bytes', 'gauge', 'Swap limit of the control group, in bytes.', 'swapMaxBytes', 'memoryPath', true],
  ['container_oom_events_total', 'counter', 'Processes of the control group killed for want of memory.', 'oomKills', 'memoryPath'],
];

// The calling process under prom-client's default names.
const PROCESS_FAMILIES = [
  ['process_cpu_user_seconds_total', 'counter', 'User CPU time spent by the process, in seconds.', (p) => p.cpuUserSeconds],
  ['process_cpu_system_seconds_total', 'counter', 'System CPU time spent by the process, in seconds.', (p) => p.cpuSystemSeconds],
  ['process_cpu_seconds_total', 'counter', 'User and system CPU time spent by the process, in seconds.', (p) => (p.cpuUserSeconds === undefined || p.cpuSystemSeconds === undefined ? undefined : p.cpuUserSeconds + p.cpuSystemSeconds)],
  ['process_start_time_seconds', 'gauge', 'When the process started, in seconds since the Unix epoch.', (p) => p.startTime],
  ['process_resident_memory_bytes', 'gauge', 'Resident memory of the process, in bytes.', (p) => p.residentBytes],
  ['process_virtual_memory_bytes', 'gauge', 'Virtual memory of the process, in bytes.', (p) => p.virtualBytes],
  ['process_heap_bytes', 'gauge', 'The data segment of the process, in bytes.', (p) => p.dataBytes],
  ['process_open_fds', 'gauge', 'Open file descriptors of the process.', (p) => p.openFds],
  ['process_max_fds', 'gauge', 'Most file descriptors the process may open.', (p) => finite(p.maxFds)],
];

function finite(v) {
  return Number.isFinite(v) ? v : undefined;
}

// The collectors, as the node exporter names those that write the same
// families (names of our own for the control group and the process), by
// name: the group whose families each writes, and the sources whose failure
// fails it (any of the group's when none are named). A collector that
// failed writes none of its families and node_scrape_collector_success 0;
// the rest of the scrape is written, as the node exporter does.
const COLLECTORS = [
  ['container', 'cgroup'],
  ['cpu', 'cpu', ['/proc/stat']],
  ['diskstats', 'disks'],
  ['filesystem', 'filesystems'],
  ['loadavg', 'cpu', ['/proc/loadavg']],
  ['meminfo', 'memory'],
  // The interfaces are those of /proc/net/dev: without it there is none to
  // give a state.
  ['netclass', 'network', ['/proc/net/dev', '/sys/class/net']],
  ['netdev', 'network', ['/proc/net/dev']],
  ['process', 'process'],
  ['stat', 'cpu', ['/proc/stat']],
  ['time', 'host', ['clock_gettime']],
  ['uname', 'host', ['uname']],
];

// Each collector whose group the record holds: whether it succeeded, and
// the seconds its group took to read.
function collectorStatus(c, o) {
  const failures = c.failures ?? [];
  const status = new Map();
  for (const [name, group, sources] of COLLECTORS) {
    if (c[group] === undefined || (group === 'process' && !o.process)) continue;
    if (o.collectors !== null && !o.collectors.has(name)) continue;
    const failed = failures.some((f) => f.group === group && (sources === undefined || sources.includes(f.path)));
    status.set(name, { ok: !failed, seconds: c.durations?.[group] });
  }
  return status;
}

// node_memory_<Field>: the kernel's name with "(x)" written "_x", then
// "_bytes" unless the line has no unit (the HugePages_ counts). Built once
// per field name.
const memoryNames = new Map();
function memoryName(field) {
  let name = memoryNames.get(field);
  if (name === undefined) {
    const base = field.replace(/\((.*)\)/, '_$1').replace(/[^a-zA-Z0-9_]/g, '_');
    name = `node_memory_${base}${/^HugePages_/.test(field) ? '' : '_bytes'}`;
    memoryNames.set(field, name);
  }
  return name;
}

// The label sets of node_cpu_seconds_total, kept across scrapes: a host's
// processor numbers do not change.
const cpuLabels = new Map();
function cpuModeLabels(cpu) {
  let sets = cpuLabels.get(cpu);
  if (sets === undefined) {
    sets = {
      modes: CPU_MODES.map((mode) => labelSet(['cpu', cpu, 'mode', mode])),
      guest: CPU_GUEST_MODES.map(([mode]) => labelSet(['cpu', cpu, 'mode', mode])),
    };
    cpuLabels.set(cpu, sets);
  }
  return sets;
}

function scalar(sink, name, type, help, value) {
  sink.family(name, type, help);
  sink.sample(value, NO_LABELS);
}

function listFamilies(sink, families, entries, labels) {
  for (const [name, type, help, figure] of families) {
    sink.family(name, type, help);
    for (let i = 0; i < entries.length; i++) sink.sample(figure(entries[i]), labels[i]);
  }
}

// The label sets of devices, mounts and interfaces, kept from one scrape to
// the next: the names rarely change, so their escaped text is built once.
// A name not seen in the last two scrapes is forgotten (interfaces come and
// go), so the cache stays the size of the host.
const labelCache = { current: new Map(), previous: new Map() };

function rotateLabelCache() {
  labelCache.previous = labelCache.current;
  labelCache.current = new Map();
}

function cachedLabels(key, pairs) {
  let set = labelCache.current.get(key);
  if (set === undefined) {
    set = labelCache.previous.get(key) ?? labelSet(pairs());
    labelCache.current.set(key, set);
  }
  return set;
}

// Entries whose label set has been seen already are dropped: two series of
// the same labels would fail the whole scrape.
function distinct(entries, keyOf, pairsOf) {
  const seen = new Set();
  const kept = [];
  const labels = [];
  for (const e of entries) {
    const set = cachedLabels(keyOf(e), () => pairsOf(e));
    if (seen.has(set.text)) continue;
    seen.add(set.text);
    kept.push(e);
    labels.push(set);
  }
  return [kept, labels];
}

// Writes every family of the record into the sink.
function collect(c, o, sink) {
  rotateLabelCache();
  const status = collectorStatus(c, o);
  const ok = (collector) => status.get(collector)?.ok === true;
  const cpu = c.cpu;
  if (cpu && ok('stat')) {
    scalar(sink, 'node_boot_time_seconds', 'gauge', 'When the system booted, in seconds since the Unix epoch.', cpu.bootTime);
    scalar(sink, 'node_context_switches_total', 'counter', 'Context switches since boot.', cpu.contextSwitches);
  }
  if (cpu && ok('cpu')) {
    sink.family('node_cpu_guest_seconds_total', 'counter', 'Seconds the CPUs spent running guests, by mode.');
    for (const s of cpu.cpus) {
      const sets = cpuModeLabels(s.cpu).guest;
      for (let m = 0; m < CPU_GUEST_MODES.length; m++) sink.sample(s[CPU_GUEST_MODES[m][1]], sets[m]);
    }
    sink.family('node_cpu_seconds_total', 'counter', 'Seconds the CPUs spent in each mode.');
    for (const s of cpu.cpus) {
      const sets = cpuModeLabels(s.cpu).modes;
      for (let m = 0; m < CPU_MODES.length; m++) sink.sample(s[CPU_MODES[m]], sets[m]);
    }
  }
  if (c.disks && ok('diskstats')) {
    const [disks, labels] = distinct(
      c.disks.filter((d) => !excludes(o.diskDevicesExclude, d.device)),
      (d) => `disk\0${d.device}`,
      (d) => ['device', d.device],
    );
    listFamilies(sink, DISK_FAMILIES_BEFORE_INFO, disks, labels);
    sink.family(...DISK_INFO);
    for (const d of disks) sink.sample(1, diskInfoLabels(d));
    listFamilies(sink, DISK_FAMILIES_AFTER_INFO, disks, labels);
  }
  if (c.filesystems && ok('filesystem')) {
    const [mounts, labels] = distinct(
      c.filesystems.filter((f) => !excludes(o.mountPointsExclude, f.mountPoint) && !excludes(o.fsTypesExclude, f.fsType)),
      (f) => `fs\0${f.device}\0${f.fsType}\0${f.mountPoint}`,
      (f) => ['device', f.device, 'fstype', f.fsType, 'mountpoint', f.mountPoint],
    );
    listFamilies(sink, FILESYSTEM_FAMILIES, mounts, labels);
  }
  if (cpu && ok('stat')) {
    scalar(sink, 'node_forks_total', 'counter', 'Processes and threads created since boot.', cpu.forks);
    scalar(sink, 'node_intr_total', 'counter', 'Interrupts serviced since boot.', cpu.interrupts);
  }
  if (cpu && ok('loadavg')) {
    scalar(sink, 'node_load1', 'gauge', 'Load average over 1 minute.', cpu.load1);
    scalar(sink, 'node_load15', 'gauge', 'Load average over 15 minutes.', cpu.load15);
    scalar(sink, 'node_load5', 'gauge', 'Load average over 5 minutes.', cpu.load5);
  }
  if (c.memory && ok('meminfo')) {
    for (const field of Object.keys(c.memory)) {
      const name = memoryName(field);
      scalar(sink, name, 'gauge', `Memory information field ${field.replace(/[\\\n]/g, '_')}.`, c.memory[field]);
    }
  }
  if (c.network) {
    // A failed collector lists no interface, so writes no family.
    const [counted, countedLabels] = distinct(
      ok('netdev') ? c.network.filter((n) => !excludes(o.netDevicesExclude, n.device)) : [],
      (n) => `net\0${n.device}`,
      (n) => ['device', n.device],
    );
    const [classed, classedLabels] = distinct(
      ok('netclass') ? c.network.filter((n) => !excludes(o.netClassDevicesExclude, n.device)) : [],
      (n) => `net\0${n.device}`,
      (n) => ['device', n.device],
    );
    sink.family('node_network_info', 'gauge', 'Interface details, in labels; the value is always 1.');
    for (const n of classed) {
      sink.sample(1, labelSet(['address', n.address, 'device', n.device, 'operstate', n.operState]));
    }
    listFamilies(sink, NETCLASS_FAMILIES.slice(0, 2), classed, classedLabels);
    listFamilies(sink, NETDEV_FAMILIES.slice(0, 8), counted, countedLabels);
    listFamilies(sink, NETCLASS_FAMILIES.slice(2, 3), classed, classedLabels);
    listFamilies(sink, NETDEV_FAMILIES.slice(8), counted, countedLabels);
    listFamilies(sink, NETCLASS_FAMILIES.slice(3), classed, classedLabels);
  }
  if (cpu && ok('stat')) {
    scalar(sink, 'node_procs_blocked', 'gauge', 'Processes blocked waiting for I/O.', cpu.procsBlocked);
    scalar(sink, 'node_procs_running', 'gauge', 'Processes in runnable state.', cpu.procsRunning);
  }
  // The node exporter's own help texts, so that its dashboards read alike.
  sink.family('node_scrape_collector_duration_seconds', 'gauge', 'node_exporter: Duration of a collector scrape.');
  for (const [name, { seconds }] of status) sink.sample(seconds, collectorLabels(name));
  sink.family('node_scrape_collector_success', 'gauge', 'node_exporter: Whether a collector succeeded.');
  for (const [name, { ok: succeeded }] of status) sink.sample(succeeded, collectorLabels(name));
  const host = c.host;
  if (host && ok('time')) {
    scalar(sink, 'node_time_seconds', 'gauge', 'The system time, in seconds since the Unix epoch.', host.time);
  }
  if (host && ok('uname')) {
    sink.family('node_uname_info', 'gauge', 'What uname(2) tells, in labels; the value is always 1.');
    sink.sample(
      1,
      labelSet([
        'domainname', host.domainname,
        'machine', host.machine,
        'nodename', host.nodename,
        'release', host.release,
        'sysname', host.sysname,
        'version', host.version,
      ]),
    );
  }
  const g = c.cgroup;
  if (g && ok('container')) {
    const labels = new Map();
    for (const [name, type, help, field, group, limit] of CGROUP_FAMILIES) {
      // A record that names no group for the controller (one made by hand
      // for render()) has the process's group.
      const id = g[group] ?? g.path;
      let set = labels.get(id);
      if (set === undefined) labels.set(id, (set = labelSet(['id', id])));
      sink.family(name, type, help);
      sink.sample(limit ? finite(g[field]) : g[field], set);
    }
  }
  if (c.process && o.process && ok('process')) {
    listFamilies(sink, PROCESS_FAMILIES, [c.process], [NO_LABELS]);
  }
}

// ---------------------------------------------------------------- options

const GROUPS = ['cpu', 'memory', 'cgroup', 'filesystems', 'disks', 'network', 'host'];
const GROUPS_WITH_PROCESS = [...GROUPS, 'process'];

// The names a `collect` choice takes, as the node exporter's collect[]
// filter does: a collector's name, or the name of a counters group where it
// differs from its collectors' (`cpu` is the collector, not the group).
const COLLECTOR_GROUPS = new Map(COLLECTORS.map(([name, group]) => [name, group]));
const GROUP_COLLECTORS = new Map();
for (const [name, group] of COLLECTORS) {
  if (COLLECTOR_GROUPS.has(group)) continue;
  if (!GROUP_COLLECTORS.has(group)) GROUP_COLLECTORS.set(group, []);
  GROUP_COLLECTORS.get(group).push(name);
}

// The collectors a `collect` list names, or null for every one; a name that
// is neither a collector nor a group is a TypeError naming it.
function chosenCollectors(names) {
  if (names === undefined || names === null) return null;
  if (!Array.isArray(names)) throw new TypeError('collect must be an array of collector names');
  const chosen = new Set();
  for (const name of names) {
    if (COLLECTOR_GROUPS.has(name)) chosen.add(name);
    else if (GROUP_COLLECTORS.has(name)) for (const c of GROUP_COLLECTORS.get(name)) chosen.add(c);
    else {
      const err = new TypeError(`missing collector: ${name}`);
      err.code = 'ERR_INVALID_ARG_VALUE';
      err.collector = name;
      throw err;
    }
  }
  return chosen;
}

function resolveOptions(options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('options must be an object');
  const withProcess = options.process !== false;
  const collectors = chosenCollectors(options.collect);
  // Only the groups the chosen collectors write are read.
  const groups =
    collectors === null
      ? withProcess ? GROUPS_WITH_PROCESS : GROUPS
      : GROUPS_WITH_PROCESS.filter((g) => (g !== 'process' || withProcess) && COLLECTORS.some(([n, group]) => group === g && collectors.has(n)));
  return {
    process: withProcess,
    collectors,
    groups,
    filesystemTimeout: options.filesystemTimeout,
    synchronous: options.synchronous === true,
    ...resolveExclusions(options, DEFAULTS),
  };
}

// The counters record: a Promise of it read by the worker pool, or with
// `synchronous` the record itself, read on the calling thread.
function read(o) {
  const { readCounters } = require(o.synchronous ? './counters.js' : './read-counters.js');
  return readCounters(o.groups, o.filesystemTimeout === undefined ? undefined : { filesystemTimeout: o.filesystemTimeout });
}

// The values of collect[] in a request's URL, in order.
function collectParameter(url) {
  const q = (url ?? '').indexOf('?');
  if (q < 0) return [];
  return new URLSearchParams(url.slice(q + 1)).getAll('collect[]');
}

// ---------------------------------------------------------------- exports

/** The exposition text of a counters record already read. */
function render(counters, options) {
  const sink = new TextSink();
  collect(counters, resolveOptions(options), sink);
  return sink.text;
}

// For a server of its own (`system-info serve`): the options resolved once,
// a reading on the calling thread, and its rendering in either format, so
// that one reading can answer many requests.
// `choose(names)` gives the same for a collect[] choice (a TypeError for a
// name that is no collector), `key` naming the choice.
function scraper(options) {
  const make = (o) => {
    const as = (Sink, end) => (counters) => {
      const sink = new Sink();
      collect(counters, o, sink);
      return sink.text + end;
    };
    return { read: () => read(o), text: as(TextSink, ''), openMetrics: as(OpenMetricsSink, '# EOF\n') };
  };
  const all = make(resolveOptions({ ...options, synchronous: true }));
  const chosen = new Map();
  all.key = '';
  all.choose = (names) => {
    if (names.length === 0) return all;
    const o = resolveOptions({ ...options, synchronous: true, collect: names });
    const key = [...o.collectors].sort().join(',');
    let s = chosen.get(key);
    if (s === undefined) {
      s = make(o);
      s.key = key;
      // A choice is one of a few dozen collectors' sets; keep the last few.
      if (chosen.size >= 64) chosen.delete(chosen.keys().next().value);
      chosen.set(key, s);
    }
    return s;
  };
  return all;
}

/** The exposition text of a fresh counters record, read off the calling thread. */
async function metrics(options) {
  const o = resolveOptions(options);
  const sink = new TextSink();
  collect(await read(o), o, sink);
  return sink.text;
}


// How prom-client's AggregatorRegistry joins a family across cluster
// workers. The host's figures (and its control group's) are the same in
// every worker: one copy is kept. The calling process's families are each
// worker's own and follow prom-client's default metrics: summed, but for
// the start time, which is left out.
const PROCESS_AGGREGATORS = new Map(PROCESS_FAMILIES.map(([name]) => [name, 'sum']));
PROCESS_AGGREGATORS.set('process_start_time_seconds', 'omit');

function aggregatorOf(name) {
  return PROCESS_AGGREGATORS.get(name) ?? 'first';
}

// Makes the host's families part of a prom-client registry (its global one
// when none is given), through its public API: one metric object per family,
// each with the `get()` prom-client calls at scrape time. The families a
// scrape reads share one counters record: the first get() of a scrape starts
// the read, and the record is dropped once the scrape has taken it.
function register(registry, options) {
  if (registry === undefined) registry = require('prom-client').register;
  if (!registry || typeof registry.registerMetric !== 'function') {
    throw new TypeError('register() takes a prom-client Registry');
  }
  const o = resolveOptions(options);
  let current = null;
  const scrape = () => {
    if (current === null) {
      current = new Promise((resolve) => resolve(read(o))).then((counters) => {
        const sink = new JsonSink();
        collect(counters, o, sink);
        setImmediate(() => (current = null));
        return sink.families;
      });
      current.catch(() => setImmediate(() => (current = null)));
    }
    return current;
  };
  // The family names come from one record read now: /proc/meminfo's fields
  // and the rest are fixed for the life of the host.
  // All or nothing: a name the registry has already (prom-client's default
  // process_* families, most likely) is refused before any is added.
  const names = familyNames(o);
  const taken = names.filter(([name]) => registry.getSingleMetric?.(name) !== undefined).map(([name]) => name);
  if (taken.length > 0) {
    throw new Error(
      `A metric with the name ${taken[0]} has already been registered` +
        (taken[0].startsWith('process_') ? ' (pass { process: false } beside prom-client\'s default metrics)' : ''),
    );
  }
  for (const [name, type, help] of names) {
    const aggregator = aggregatorOf(name);
    registry.registerMetric({
      name,
      help,
      type,
      aggregator,
      async get() {
        const families = await scrape();
        const family = families.get(name);
        // An OpenMetrics registry renames a counter family without its
        // `_total` (this.name) before it asks, and writes `_total` after the
        // name of each sample; the text format keeps the name whole.
        return {
          name: type === 'counter' && registry.contentType === OPENMETRICS_CONTENT_TYPE ? this.name : name,
          help,
          type,
          values: family ? family.values : [],
          aggregator,
        };
      },
      reset() {},
    });
  }
  return names.map(([name]) => name);
}

function familyNames(o) {
  const { readCounters } = require('./counters.js');
  const sink = new JsonSink();
  collect(readCounters(o.groups, { filesystemTimeout: o.filesystemTimeout ?? 1000 }), o, sink);
  // Families that may have no sample now but can have one later.
  const later = [
    ['filesystem', FILESYSTEM_FAMILIES],
    ['diskstats', [...DISK_FAMILIES, DISK_INFO]],
    ['netdev', NETDEV_FAMILIES],
    ['netclass', NETCLASS_FAMILIES],
  ];
  for (const [collector, families] of later) {
    if (o.collectors !== null && !o.collectors.has(collector)) continue;
    for (const [name, type, help] of families) sink.family(name, type, help);
  }
  return [...sink.families.values()].map((f) => [f.name, f.type, f.help]);
}

// Pushes the families a scrape of `serve` would have, under the same
// options, to a remote-write receiver every interval (lib/push/); the
// handle's stop() sends what is queued and resolves with the counts.
function push(options = {}) {
  const o = resolveOptions(options);
  const sample = async () => {
    const sink = new JsonSink();
    collect(await read(o), o, sink);
    return sink.families;
  };
  return require('./push/pusher.js').startPush(sample, options);
}

// A request handler for an existing HTTP server: GET or HEAD of /metrics (a
// query string allowed) answers the exposition, any other path 404 and any
// other method 405. A scrape that fails answers 500 with the reason, and a
// client that goes away before the answer is simply not written to.
function handler(options) {
  const all = resolveOptions(options);
  return function systemInfoMetrics(req, res) {
    const path = (req.url ?? '').split('?', 1)[0];
    if (path !== '/metrics') {
      res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Not found: the metrics are at /metrics\n');
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain; charset=utf-8' }).end('Method not allowed\n');
      return;
    }
    let o = all;
    const names = collectParameter(req.url);
    if (names.length > 0) {
      try {
        o = resolveOptions({ ...options, collect: names });
      } catch (err) {
        res.writeHead(400, { 'Content-Type': 'text/plain; charset=utf-8' }).end(`Couldn't create filtered metrics handler: ${err.message}\n`);
        return;
      }
    }
    const body = (counters) => {
      const sink = new TextSink();
      collect(counters, o, sink);
      return Buffer.from(sink.text, 'utf8');
    };
    const answer = (text) => {
      if (res.destroyed || res.writableEnded) return;
      res.writeHead(200, { 'Content-Type': CONTENT_TYPE, 'Content-Length': text.length });
      res.end(req.method === 'HEAD' ? undefined : text);
    };
    const fail = (err) => {
      if (res.destroyed || res.writableEnded) return;
      res.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' }).end(`Reading the counters failed: ${err.message}\n`);
    };
    if (o.synchronous) {
      let text;
      try {
        text = body(read(o));
      } catch (err) {
        fail(err);
        return;
      }
      answer(text);
      return;
    }
    read(o).then(body).then(answer, fail);
  };
}

module.exports = { metrics, render, register, handler, scraper, collectParameter, push, contentType: CONTENT_TYPE, openMetricsContentType: OPENMETRICS_CONTENT_TYPE, defaultExclusions: DEFAULTS };

'use strict';

// The exposition of a counters record: every figure under the node
// exporter's, cAdvisor's or prom-client's name, the exclusions, escaping,
// limits left out, and what promtool makes of it.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { spawnSync } = require('node:child_process');

const prometheus = require('../../lib/exporters/prometheus/index.js');
const { sampleRecord, parseExposition, prometheusBinaries, prometheusMissing } = require('./exposition.js');

const binaries = prometheusBinaries();
const NO_BINARIES = !binaries && prometheusMissing();

function promtool(text) {
  return spawnSync(binaries.promtool, ['check', 'metrics'], { input: text, encoding: 'utf8' });
}

test('every figure of the record is written under its name, type and labels', () => {
  const { families, series } = parseExposition(prometheus.render(sampleRecord()));
  const rows = [
    ['node_cpu_seconds_total{cpu="0",mode="user"}', 100.01, 'counter'],
    ['node_cpu_seconds_total{cpu="0",mode="nice"}', 100.02],
    ['node_cpu_seconds_total{cpu="0",mode="system"}', 100.03],
    ['node_cpu_seconds_total{cpu="0",mode="idle"}', 100.04],
    ['node_cpu_seconds_total{cpu="0",mode="iowait"}', 100.05],
    ['node_cpu_seconds_total{cpu="0",mode="irq"}', 100.06],
    ['node_cpu_seconds_total{cpu="0",mode="softirq"}', 100.07],
    ['node_cpu_seconds_total{cpu="1",mode="steal"}', 200.08],
    ['node_cpu_guest_seconds_total{cpu="1",mode="user"}', 200.09, 'counter'],
    ['node_cpu_guest_seconds_total{cpu="1",mode="nice"}', 200.1],
    ['node_context_switches_total', 11, 'counter'],
    ['node_forks_total', 12, 'counter'],
    ['node_intr_total', 13, 'counter'],
    ['node_procs_running', 14, 'gauge'],
    ['node_procs_blocked', 15, 'gauge'],
    ['node_boot_time_seconds', 1_700_000_016, 'gauge'],
    ['node_load1', 0.17, 'gauge'],
    ['node_load5', 0.18, 'gauge'],
    ['node_load15', 0.19, 'gauge'],
    ['node_memory_MemTotal_bytes', 21 * 1024, 'gauge'],
    ['node_memory_Active_anon_bytes', 24 * 1024, 'gauge'],
    ['node_memory_HugePages_Total', 27, 'gauge'],
    ['node_memory_Hugepagesize_bytes', 28 * 1024, 'gauge'],
    ['node_filesystem_size_bytes{device="/dev/vda1",fstype="ext4",mountpoint="/"}', 1_000_000 + 4096 * 1000, 'gauge'],
    ['node_filesystem_free_bytes{device="/dev/vda1",fstype="ext4",mountpoint="/"}', 1_000_000 + 4096 * 600, 'gauge'],
    ['node_filesystem_avail_bytes{device="/dev/vda1",fstype="ext4",mountpoint="/"}', 1_000_000 + 4096 * 500, 'gauge'],
    ['node_filesystem_files{device="/dev/vda1",fstype="ext4",mountpoint="/"}', 1_001_000, 'gauge'],
    ['node_filesystem_files_free{device="/dev/vda1",fstype="ext4",mountpoint="/"}', 1_000_900, 'gauge'],
    ['node_filesystem_readonly{device="/dev/vda1",fstype="ext4",mountpoint="/"}', 1, 'gauge'],
    ['node_filesystem_readonly{device="/dev/vda2",fstype="xfs",mountpoint="/home"}', 0],
    ['node_filesystem_device_error{device="/dev/vda1",fstype="ext4",mountpoint="/"}', 0, 'gauge'],
    ['node_filesystem_device_error{device="server:/export",fstype="nfs",mountpoint="/srv/gone"}', 1],
    ['node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/tmp"}', 5_000_000 + 4096 * 1000],
    ['node_disk_reads_completed_total{device="sda"}', 1001, 'counter'],
    ['node_disk_reads_merged_total{device="sda"}', 1002, 'counter'],
    ['node_disk_read_bytes_total{device="sda"}', 1003 * 512, 'counter'],
    ['node_disk_read_time_seconds_total{device="sda"}', 1004.5, 'counter'],
    ['node_disk_writes_completed_total{device="sda"}', 1005, 'counter'],
    ['node_disk_writes_merged_total{device="sda"}', 1006, 'counter'],
    ['node_disk_written_bytes_total{device="sda"}', 1007 * 512, 'counter'],
    ['node_disk_write_time_seconds_total{device="sda"}', 1008.5, 'counter'],
    ['node_disk_io_now{device="sda"}', 1009, 'gauge'],
    ['node_disk_io_time_seconds_total{device="sda"}', 1010.5, 'counter'],
    ['node_disk_io_time_weighted_seconds_total{device="sda"}', 1011.5, 'counter'],
    ['node_disk_discards_completed_total{device="sda"}', 1012, 'counter'],
    ['node_disk_discards_merged_total{device="sda"}', 1013, 'counter'],
    ['node_disk_discarded_sectors_total{device="sda"}', 1014, 'counter'],
    ['node_disk_discard_time_seconds_total{device="sda"}', 1015.5, 'counter'],
    ['node_disk_flush_requests_total{device="sda"}', 1016, 'counter'],
    ['node_disk_flush_requests_time_seconds_total{device="sda"}', 1017.5, 'counter'],
    ['node_disk_read_bytes_total{device="nvme0n1"}', 3003 * 512],
    // What udev says, escaped where it must be, and "" where it says nothing.
    ['node_disk_info{device="sda",major="8",minor="16",model="Samsung_SSD_860",path="pci-0000:00:17.0-ata-1",revision="RVT04B6Q",serial="S3Z1\\"N\\\\B",wwn="0x5002538e"}', 1, 'gauge'],
    ['node_disk_info{device="nvme0n1",major="8",minor="48",model="WDC PC SN730",path="",revision="",serial="",wwn=""}', 1],
    ['node_network_receive_bytes_total{device="eth0"}', 2001, 'counter'],
    ['node_network_receive_packets_total{device="eth0"}', 2002, 'counter'],
    ['node_network_receive_errs_total{device="eth0"}', 2003, 'counter'],
    ['node_network_receive_drop_total{device="eth0"}', 2004, 'counter'],
    ['node_network_receive_fifo_total{device="eth0"}', 2005, 'counter'],
    ['node_network_receive_frame_total{device="eth0"}', 2006, 'counter'],
    ['node_network_receive_compressed_total{device="eth0"}', 2007, 'counter'],
    ['node_network_receive_multicast_total{device="eth0"}', 2008, 'counter'],
    ['node_network_transmit_bytes_total{device="eth0"}', 2009, 'counter'],
    ['node_network_transmit_packets_total{device="eth0"}', 2010, 'counter'],
    ['node_network_transmit_errs_total{device="eth0"}', 2011, 'counter'],
    ['node_network_transmit_drop_total{device="eth0"}', 2012, 'counter'],
    ['node_network_transmit_fifo_total{device="eth0"}', 2013, 'counter'],
    ['node_network_transmit_colls_total{device="eth0"}', 2014, 'counter'],
    ['node_network_transmit_carrier_total{device="eth0"}', 2015, 'counter'],
    ['node_network_transmit_compressed_total{device="eth0"}', 2016, 'counter'],
    ['node_network_up{device="eth0"}', 1, 'gauge'],
    ['node_network_up{device="lo"}', 0],
    ['node_network_carrier{device="eth0"}', 1, 'gauge'],
    ['node_network_mtu_bytes{device="eth0"}', 1502, 'gauge'],
    ['node_network_mtu_bytes{device="lo"}', 1501],
    ['node_network_speed_bytes{device="eth0"}', 250_000_000, 'gauge'],
    ['node_network_info{address="02:00:00:00:00:02",broadcast="",device="eth0",duplex="",ifalias="",operstate="up"}', 1, 'gauge'],
    ['node_network_info{address="02:00:00:00:00:01",broadcast="",device="lo",duplex="",ifalias="",operstate="unknown"}', 1],
    ['node_time_seconds', 1_700_000_055.5, 'gauge'],
    ['node_time_zone_offset_seconds{time_zone="CET"}', 3600, 'gauge'],
    ['node_time_clocksource_available_info{clocksource="hpet",device="0"}', 1, 'gauge'],
    ['node_time_clocksource_current_info{clocksource="tsc",device="0"}', 1, 'gauge'],
    [
      'node_uname_info{domainname="(none)",machine="x86_64",nodename="node-51",release="6.1.0-52-amd64",sysname="Linux",version="#1 SMP 53"}',
      1,
      'gauge',
    ],
    ['container_cpu_usage_seconds_total{id="/system.slice/app.service"}', 31.5, 'counter'],
    ['container_cpu_user_seconds_total{id="/system.slice/app.service"}', 32.5, 'counter'],
    ['container_cpu_system_seconds_total{id="/system.slice/app.service"}', 33.5, 'counter'],
    ['container_spec_cpu_quota{id="/system.slice/app.service"}', 34, 'gauge'],
    ['container_spec_cpu_period{id="/system.slice/app.service"}', 35, 'gauge'],
    ['container_cpu_cfs_periods_total{id="/system.slice/app.service"}', 36, 'counter'],
    ['container_cpu_cfs_throttled_periods_total{id="/system.slice/app.service"}', 37, 'counter'],
    ['container_cpu_cfs_throttled_seconds_total{id="/system.slice/app.service"}', 38.5, 'counter'],
    ['container_memory_usage_bytes{id="/system.slice/app.service"}', 39, 'gauge'],
    ['container_memory_working_set_bytes{id="/system.slice/app.service"}', 40, 'gauge'],
    ['container_spec_memory_limit_bytes{id="/system.slice/app.service"}', 41, 'gauge'],
    ['container_memory_swap{id="/system.slice/app.service"}', 43, 'gauge'],
    ['container_spec_memory_swap_limit_bytes{id="/system.slice/app.service"}', 44, 'gauge'],
    ['container_oom_events_total{id="/system.slice/app.service"}', 45, 'counter'],
    ['process_cpu_user_seconds_total', 62.25, 'counter'],
    ['process_cpu_system_seconds_total', 63.5, 'counter'],
    ['process_cpu_seconds_total', 125.75, 'counter'],
    ['process_start_time_seconds', 1_700_000_069, 'gauge'],
    ['process_resident_memory_bytes', 64, 'gauge'],
    ['process_virtual_memory_bytes', 65, 'gauge'],
    ['process_heap_bytes', 65.5, 'gauge'],
    ['process_open_fds', 67, 'gauge'],
    ['process_max_fds', 68, 'gauge'],
  ];
  for (const [key, value, type] of rows) {
    assert.equal(series.get(key), value, key);
    if (type) assert.equal(families.get(key.split('{')[0]).type, type, key);
  }
  for (const [name, family] of families) assert.ok(family.help && family.help.length > 0, `${name} has a help text`);
  // The error mount has its error and read-only flags, and no figures.
  assert.equal(series.has('node_filesystem_size_bytes{device="server:/export",fstype="nfs",mountpoint="/srv/gone"}'), false);
  // lo's speed is unknown: no sample rather than 0.
  assert.equal(series.has('node_network_speed_bytes{device="lo"}'), false);
});

test('the exclusions are the node exporter\'s by default and an option changes each', () => {
  const record = sampleRecord();
  record.filesystems.push({ ...record.filesystems[4], mountPoint: '/run/lock' });
  const cases = [
    // option, series that must be absent, series that must be present
    [{}, ['node_filesystem_size_bytes{device="proc",fstype="proc",mountpoint="/proc"}', 'node_disk_reads_completed_total{device="sda1"}', 'node_disk_reads_completed_total{device="loop0"}', 'node_network_receive_bytes_total{device="lo"}', 'node_filesystem_size_bytes{device="cgroup2",fstype="cgroup2",mountpoint="/sys/fs/cgroup"}', 'node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/run/lock"}'], ['node_disk_reads_completed_total{device="nvme0n1"}', 'node_network_up{device="lo"}']],
    [{ netDevicesExclude: null }, [], ['node_network_receive_bytes_total{device="lo"}']],
    [{ netDevicesExclude: /^eth/ }, ['node_network_receive_bytes_total{device="eth0"}'], ['node_network_receive_bytes_total{device="lo"}', 'node_network_up{device="eth0"}']],
    [{ netClassDevicesExclude: /^lo$/ }, ['node_network_up{device="lo"}', 'node_network_info{address="02:00:00:00:00:01",device="lo",operstate="unknown"}'], ['node_network_up{device="eth0"}']],
    [{ diskDevicesExclude: /^nvme/ }, ['node_disk_reads_completed_total{device="nvme0n1"}'], ['node_disk_reads_completed_total{device="sda1"}', 'node_disk_reads_completed_total{device="loop0"}']],
    [{ mountPointsExclude: /^\/home$/ }, ['node_filesystem_size_bytes{device="/dev/vda2",fstype="xfs",mountpoint="/home"}'], ['node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/run/lock"}']],
    [{ fsTypesExclude: /^tmpfs$/ }, ['node_filesystem_size_bytes{device="tmpfs",fstype="tmpfs",mountpoint="/tmp"}'], ['node_filesystem_size_bytes{device="/dev/vda1",fstype="ext4",mountpoint="/"}']],
    [{ fsTypesExclude: null, mountPointsExclude: null }, [], ['node_filesystem_size_bytes{device="cgroup2",fstype="cgroup2",mountpoint="/sys/fs/cgroup"}', 'node_filesystem_size_bytes{device="proc",fstype="proc",mountpoint="/proc"}']],
  ];
  for (const [options, absent, present] of cases) {
    const { series } = parseExposition(prometheus.render(record, options));
    for (const key of absent) assert.equal(series.has(key), false, `${JSON.stringify(options)}: ${key}`);
    for (const key of present) assert.equal(series.has(key), true, `${JSON.stringify(options)}: ${key}`);
  }
  for (const bad of [{ netDevicesExclude: '^lo$' }, { fsTypesExclude: 3 }, 'process']) {
    assert.throws(() => prometheus.render(record, bad), TypeError);
  }
});

test('an unlimited value, an absent figure and process: false leave the sample out', () => {
  const record = sampleRecord();
  Object.assign(record.cgroup, { memoryMaxBytes: Infinity, cpuQuotaMicroseconds: Infinity, swapMaxBytes: Infinity });
  delete record.cgroup.oomKills;
  record.process.maxFds = Infinity;
  delete record.cpu.interrupts;
  const { families, series } = parseExposition(prometheus.render(record));
  for (const name of ['container_spec_memory_limit_bytes', 'container_spec_cpu_quota', 'container_spec_memory_swap_limit_bytes', 'container_oom_events_total', 'process_max_fds', 'node_intr_total']) {
    assert.equal(families.has(name), false, name);
  }
  assert.equal(series.get('container_memory_usage_bytes{id="/system.slice/app.service"}'), 39);
  assert.equal(series.get('process_open_fds'), 67);

  const without = parseExposition(prometheus.render(record, { process: false }));
  assert.deepEqual([...without.families.keys()].filter((n) => n.startsWith('process_')), []);
  assert.equal(without.series.get('node_load1'), 0.17);

  // A record of some groups only, a control group that cannot be found.
  const some = parseExposition(prometheus.render({ memory: record.memory, cgroup: null }));
  assert.deepEqual([...some.families.keys()].filter((n) => !n.startsWith('node_memory_') && !n.startsWith('node_scrape_collector_')), []);
  assert.deepEqual(some.families.get('node_scrape_collector_success').samples.map((s) => s.labels.collector), ['container', 'meminfo']);
});

test('each container series is labelled with the group its figure comes from', async () => {
  // Version 1 with the memory in a group of its own, as a container
  // runtime may place it.
  const record = sampleRecord();
  Object.assign(record.cgroup, { version: 1, path: '/', cpuPath: '/', cpuacctPath: '/acct', memoryPath: '/process_api/00f4', pidsPath: '/' });
  const { families } = parseExposition(prometheus.render(record));
  const ids = (name) => families.get(name).samples.map((s) => s.labels.id);
  for (const [name, id] of [
    ['container_cpu_usage_seconds_total', '/acct'],
    ['container_cpu_user_seconds_total', '/acct'],
    ['container_spec_cpu_quota', '/'],
    ['container_cpu_cfs_throttled_periods_total', '/'],
    ['container_memory_usage_bytes', '/process_api/00f4'],
    ['container_spec_memory_limit_bytes', '/process_api/00f4'],
    ['container_memory_swap', '/process_api/00f4'],
    ['container_oom_events_total', '/process_api/00f4'],
  ]) {
    assert.deepEqual(ids(name), [id], name);
  }

  // This machine: the ids are the groups /proc/self/cgroup names for the
  // memory and the CPU time (both the one group on version 2).
  const lines = fs.readFileSync('/proc/self/cgroup', 'utf8').trim().split('\n').map((l) => l.split(':'));
  const groupOf = (controller) => {
    const v1 = lines.find(([, list]) => list.split(',').includes(controller));
    return (v1 ?? lines.find(([id, list]) => id === '0' && list === ''))?.slice(2).join(':');
  };
  const live = parseExposition(await prometheus.metrics()).families;
  for (const [name, controller] of [['container_memory_usage_bytes', 'memory'], ['container_cpu_usage_seconds_total', 'cpuacct']]) {
    if (!live.has(name)) continue; // no such controller here
    assert.deepEqual(live.get(name).samples.map((s) => s.labels.id), [groupOf(controller)], name);
  }
});

test('names with quotes, backslashes, line feeds and invalid UTF-8 are escaped and lose nothing', () => {
  const record = sampleRecord();
  const names = ['/srv/a "quoted" dir', '/srv/back\\slash', '/srv/new\nline', '/srv/lone\uD800surrogate', '/srv/\\n not a line feed', '/srv/ünïcødé 🚀'];
  record.filesystems = names.map((mountPoint, i) => ({ ...record.filesystems[0], mountPoint, device: `dev${i}"\\` }));
  record.network[1].device = 'eth"0\n';
  record.host.version = '#1 SMP "PREEMPT"\\';
  const text = prometheus.render(record);
  const { series } = parseExposition(text);
  const mounts = [...series.keys()]
    .filter((k) => k.startsWith('node_filesystem_size_bytes'))
    .map((k) => parseExposition(`# TYPE node_filesystem_size_bytes gauge\n${k} 1\n`).families.get('node_filesystem_size_bytes').samples[0].labels.mountpoint);
  assert.deepEqual(mounts, names.map((n) => n.replace('\uD800', '\uFFFD')));
  assert.ok(text.includes('mountpoint="/srv/a \\"quoted\\" dir"'));
  assert.ok(text.includes('mountpoint="/srv/back\\\\slash"'));
  assert.ok(text.includes('mountpoint="/srv/new\\nline"'));
  assert.ok(text.includes('mountpoint="/srv/\\\\n not a line feed"'));
  assert.equal(series.get('node_network_receive_bytes_total{device="eth\\"0\\n"}'), 2001);
  // Every other figure is still there.
  assert.equal(series.get('node_load15'), 0.19);
  assert.equal(Buffer.from(text, 'utf8').toString('utf8'), text.replace('\uD800', '\uFFFD'));
});

test('the same series twice (a mount seen twice) is written once', () => {
  const record = sampleRecord();
  record.filesystems.push({ ...record.filesystems[0] });
  record.network.push({ ...record.network[1] });
  // Two names that differ only in bytes that are not UTF-8 write the same labels.
  record.filesystems.push({ ...record.filesystems[1], mountPoint: '/srv/\uD800' }, { ...record.filesystems[1], mountPoint: '/srv/\uDBFF' });
  const { series } = parseExposition(prometheus.render(record, { netDevicesExclude: null }));
  assert.equal(series.get('node_filesystem_size_bytes{device="/dev/vda1",fstype="ext4",mountpoint="/"}'), 1_000_000 + 4096 * 1000);
  assert.equal(series.get('node_filesystem_size_bytes{device="/dev/vda2",fstype="xfs",mountpoint="/srv/\uFFFD"}'), 2_000_000 + 4096 * 1000);
});

test('promtool reads the exposition without a parse error', { skip: !binaries && NO_BINARIES }, () => {
  const record = sampleRecord();
  record.filesystems.push({ ...record.filesystems[0], mountPoint: '/srv/"a"\\b\nc\uDC00' });
  const run = promtool(prometheus.render(record));
  // 0: clean; 3: lint warnings only (the kernel's camel-case memory names).
  assert.ok(run.status === 0 || run.status === 3, `promtool exit ${run.status}: ${run.stdout}${run.stderr}`);
  const broken = promtool('node_load1{mountpoint="a"b"} 1\n');
  assert.equal(broken.status, 1, 'promtool refuses a broken line (so the check above can fail)');
});

// The families of an exposition in the order written, and the names of its
// samples' families in order (each sample's name, a counter's without a
// suffix OpenMetrics adds none to).
function familyOrder(text) {
  const typed = [];
  const sampled = [];
  for (const line of text.split('\n')) {
    if (line.startsWith('# TYPE ')) typed.push(line.split(' ')[2]);
    else if (line !== '' && !line.startsWith('#')) sampled.push(line.split(/[{ ]/, 1)[0]);
  }
  return { typed, sampled };
}

test('the families are written in order of name, each in one piece, in both formats and for every choice of collectors', () => {
  const record = sampleRecord();
  const all = prometheus.scraper({});
  // The last choice is the first again: an order kept from a choice of
  // other families must not be reused.
  for (const names of [[], ['container', 'meminfo', 'netdev', 'netclass'], ['diskstats', 'process'], []]) {
    const s = all.choose(names);
    for (const text of [s.text(record), s.openMetrics(record), prometheus.render(record, names.length === 0 ? {} : { collect: names })]) {
      const { typed, sampled } = familyOrder(text);
      assert.ok(typed.length > 2, `${names}: ${typed.length} families`);
      assert.equal(new Set(typed).size, typed.length, `${names}: a family written twice`);
      // By the names of the samples (OpenMetrics names a counter family
      // without its _total): each family's samples in one run, the runs in
      // order of name.
      const runs = sampled.filter((name, i) => i === 0 || name !== sampled[i - 1]);
      assert.equal(new Set(runs).size, runs.length, `${names}: a family's samples split`);
      assert.deepEqual(runs, [...runs].sort(), `${names}: families out of order`);
    }
  }
  // Families of different collectors interleave by name: the container's
  // come first, the process's last, netclass's and netdev's mixed.
  const { typed } = familyOrder(prometheus.render(record));
  assert.equal(typed[0].startsWith('container_'), true, typed[0]);
  assert.equal(typed.at(-1).startsWith('process_'), true, typed.at(-1));
  const network = typed.filter((name) => name.startsWith('node_network_'));
  assert.deepEqual(network.slice(0, 4), ['node_network_carrier', 'node_network_info', 'node_network_mtu_bytes', 'node_network_receive_bytes_total']);
  const disk = typed.filter((name) => name.startsWith('node_disk_'));
  assert.deepEqual(disk.slice(6, 9), ['node_disk_info', 'node_disk_io_now', 'node_disk_io_time_seconds_total']);
});

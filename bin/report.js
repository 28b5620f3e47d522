'use strict';

// The one-shot report as text: pure functions from the add-on's records to
// lines, so that what is printed can be checked against known records.

const { visible, table } = require('./text.js');

// Facet name, the export that gives it, and how a person reads it: `lines`
// turns the record into lines of text (a list record gives as many lines as
// it needs; see `table`). A record that is null (no such device) prints
// "none found". A facet with `read` takes an argument after its name
// (`process 1234`) and reads its record itself from the add-on it is given.
const FACETS = [
  {
    name: 'cpu',
    exportName: 'getCpuInfo',
    lines: (c) => [
      `model     ${c.modelName || '(not named)'}`,
      `cores     ${c.physicalCores} physical, ${c.logicalCores} logical available`,
      `clock     ${c.frequency > 0 ? `${c.frequency.toFixed(2)} GHz` : 'unknown'}`,
      `usage     ${c.usage} %`,
    ],
  },
  {
    name: 'gpu',
    exportName: 'getGpuInfo',
    lines: (g) => [
      `model     ${g.model || '(not named)'}`,
      ...gpuMemory(g),
      ...('usage' in g ? [`usage     ${g.usage} %`] : []),
    ],
  },
  {
    name: 'host',
    exportName: 'getHostInfo',
    lines: (h) => [
      `name      ${h.hostName}`,
      `system    ${h.osName} ${h.osVersion} (${h.osType}, ${h.arch})`,
      `booted    ${h.bootTime.toISOString()}`,
      `uptime    ${formatUptime(h.uptime)}`,
    ],
  },
  {
    name: 'disk',
    exportName: 'getDiskInfo',
    lines: (d) => [
      ...table([
        ['device', 'mount', 'total GiB', 'used GiB', 'free GiB', 'usage %'],
        ...d.disks.map((x) => [x.name, x.mount, x.totalSpace, x.usedSpace, x.freeSpace, x.usage]),
      ]),
      `all       ${d.totalUsedSpace} of ${d.totalSpace} GiB used (${d.totalUsage.toFixed(1)} %), ${d.totalFreeSpace} GiB free`,
      `io        ${d.readSpeed} KiB read, ${d.writeSpeed} KiB written by all processes during the call`,
    ],
  },
  {
    name: 'memory',
    exportName: 'getMemoryInfo',
    lines: (m) => [
      `total     ${m.total} MiB`,
      `used      ${m.used} MiB (${m.usage.toFixed(1)} %)`,
      `free      ${m.free} MiB`,
      'swapTotal' in m
        ? `swap      ${m.swapUsed} of ${m.swapTotal} MiB used (${m.swapUsage.toFixed(1)} %), ${m.swapFree} MiB free`
        : 'swap      none',
    ],
  },
  {
    name: 'network',
    exportName: 'getNetworkInfo',
    lines: (list) =>
      list.length === 0
        ? ['none found']
        : table([
            ['interface', 'addresses', 'mac', 'up KiB/s', 'down KiB/s', 'sent MiB', 'received MiB'],
            ...list.map((n) => [
              n.name,
              addresses(n) || '-',
              n.macAddr,
              n.upload,
              n.download,
              n.totalUpload,
              n.totalDownload,
            ]),
          ]),
  },
  {
    name: 'current-network',
    exportName: 'getCurrentNetwork',
    // The placeholder is the only record without addresses.
    lines: (n) =>
      n.ipInfo.length === 0
        ? ['none in use']
        : [
            `interface ${n.name} (${n.macAddr})`,
            `addresses ${addresses(n)}`,
            `rates     up ${n.upload} KiB/s, down ${n.download} KiB/s`,
            `totals    sent ${n.totalUpload} MiB, received ${n.totalDownload} MiB`,
          ],
  },
  {
    name: 'process',
    exportName: 'getCurrentProcessInfo',
    // A pid, or this report's own process.
    read: (addon, pid) => (pid === undefined ? addon.getCurrentProcessInfo() : addon.getProcessInfo(Number(pid))),
    // The record getProcessInfo gives for a pid that names no process: a
    // process that exists has started after the epoch.
    absent: (p) => p.name === 'Unknown' && p.startTime === 0,
    lines: (p) =>
      table([
        ['pid', 'name', 'started', 'run time', 'memory'],
        ...processRows(p, ''),
      ]),
  },
];

function addresses(n) {
  return n.ipInfo.map((a) => `${a.ipAddress}/${a.netmask}`).join(', ');
}

// A process and, indented below it, the entries of its sub list.
function processRows(p, indent) {
  const started = p.startTime > 0 ? new Date(p.startTime * 1000).toISOString() : '-';
  const memory = `${p.usedMemory.toFixed(1)} MiB${'memoryUsage' in p ? ` (${p.memoryUsage.toFixed(2)} %)` : ''}`;
  const rows = [[`${indent}${p.pid}`, p.name, started, `${p.runTime} s`, memory]];
  for (const sub of p.subList ?? []) rows.push(...processRows(sub, `${indent}  `));
  return rows;
}

// NVML gives all three figures in MiB; the PCI listing at most a size as
// it writes it.
function gpuMemory(g) {
  if ('memoryUsed' in g) {
    return [`memory    ${g.memoryUsed.toFixed(2)} of ${g.memoryTotal.toFixed(2)} MiB used, ${g.memoryFree.toFixed(2)} MiB free`];
  }
  if ('memoryTotal' in g) return [`memory    ${g.memoryTotal} (as the PCI listing gives it)`];
  return [];
}

function formatUptime(seconds) {
  const days = Math.floor(seconds / 86400);
  const hours = Math.floor((seconds % 86400) / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  return `${days > 0 ? `${days} d ` : ''}${hours} h ${minutes} min (${seconds} s)`;
}

// The text of [facet, record] pairs: each facet's name, then its lines
// indented, facets a blank line apart. Every line is shown visible, so no
// text from the machine reaches the terminal as a control character.
function render(records) {
  const blocks = records.map(([f, r]) =>
    [f.name, ...(r === null ? ['none found'] : f.lines(r)).map((l) => `  ${visible(l)}`)].join('\n'),
  );
  return `${blocks.join('\n\n')}\n`;
}

module.exports = { FACETS, render };

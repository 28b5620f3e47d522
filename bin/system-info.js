#!/usr/bin/env node
'use strict';

// A report of this machine from the add-on: every facet by default, or only
// those named. `--json` prints the records as JSON instead.

const addon = require('../index.js');

// Facet name, the export that gives it, and how a person reads it: `lines`
// turns the record into lines of text (a list record gives as many lines as
// it needs; see `table`). A record that is null (no such device) prints
// "none found". A facet with `read` takes an argument after its name
// (`process 1234`) and reads its record itself.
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
    read: (pid) => (pid === undefined ? addon.getCurrentProcessInfo() : addon.getProcessInfo(Number(pid))),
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

// Rows of cells as aligned columns, for facets that list several things.
function table(rows) {
  const widths = [];
  for (const row of rows) row.forEach((cell, i) => (widths[i] = Math.max(widths[i] ?? 0, String(cell).length)));
  return rows.map((row) => row.map((cell, i) => String(cell).padEnd(i === row.length - 1 ? 0 : widths[i])).join('  '));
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

function usage() {
  const names = FACETS.map((f) => f.name).join(', ');
  return (
    `usage: system-info [--json] [facet ...]\n` +
    `       system-info --watch [seconds] [--json]   (a live view, every second by default)\n` +
    `       system-info serve [--listen HOST:PORT]   (a Prometheus exporter; serve --help)\n` +
    `facets: ${names} (process takes a pid)\n`
  );
}

function main(argv) {
  if (argv[0] === 'serve') return require('./serve.js').main(argv.slice(1));
  const json = argv.includes('--json');
  const watchAt = argv.indexOf('--watch');
  if (watchAt >= 0) {
    const next = argv[watchAt + 1];
    const seconds = next !== undefined && /^\d+(\.\d+)?$/.test(next) ? Number(next) : 1;
    if (!(seconds > 0)) {
      process.stderr.write(`system-info: --watch takes a number of seconds above 0\n${usage()}`);
      return 2;
    }
    require('./watch.js').watch({ seconds, json });
    return undefined;
  }
  if (argv.includes('--help') || argv.includes('-h')) {
    process.stdout.write(usage());
    return 0;
  }
  // Facet names, each in the order of FACETS; a facet that reads its own
  // record may be followed by its argument.
  const asked = new Map();
  const unknown = [];
  let last;
  for (const word of argv.filter((a) => !a.startsWith('-'))) {
    const facet = FACETS.find((f) => f.name === word);
    if (facet) asked.set(facet, undefined);
    else if (last?.read && /^\d+$/.test(word) && asked.get(last) === undefined) asked.set(last, word);
    else unknown.push(word);
    last = facet;
  }
  const flags = argv.filter((a) => a.startsWith('-') && a !== '--json');
  if (unknown.length > 0 || flags.length > 0) {
    process.stderr.write(`system-info: unknown ${[...unknown, ...flags].join(', ')}\n${usage()}`);
    return 2;
  }
  const chosen = asked.size === 0 ? FACETS : FACETS.filter((f) => asked.has(f));

  const records = chosen.map((f) => [f, f.read ? f.read(asked.get(f)) : addon[f.exportName]()]);
  if (json) {
    process.stdout.write(`${JSON.stringify(Object.fromEntries(records.map(([f, r]) => [f.name, r])), null, 2)}\n`);
  } else {
    const text = records.map(([f, r]) =>
      [f.name, ...(r === null ? ['none found'] : f.lines(r)).map((l) => `  ${l}`)].join('\n'),
    );
    process.stdout.write(`${text.join('\n\n')}\n`);
  }
  return 0;
}

process.exitCode = main(process.argv.slice(2));

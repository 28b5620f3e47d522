#!/usr/bin/env node
'use strict';

// A report of this machine from the add-on: every facet by default, or only
// those named. `--json` prints the records as JSON instead.

const addon = require('../index.js');

// Facet name, the export that gives it, and how a person reads it: `lines`
// turns the record into lines of text (a list record gives as many lines as
// it needs; see `table`). A record that is null (no such device) prints
// "none found".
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
];

function addresses(n) {
  return n.ipInfo.map((a) => `${a.ipAddress}/${a.netmask}`).join(', ');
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
    `facets: ${names}\n`
  );
}

function main(argv) {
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
  const names = argv.filter((a) => !a.startsWith('-'));
  const unknown = names.filter((n) => !FACETS.some((f) => f.name === n));
  const flags = argv.filter((a) => a.startsWith('-') && a !== '--json');
  if (unknown.length > 0 || flags.length > 0) {
    process.stderr.write(`system-info: unknown ${[...unknown, ...flags].join(', ')}\n${usage()}`);
    return 2;
  }
  const chosen = names.length === 0 ? FACETS : FACETS.filter((f) => names.includes(f.name));

  const records = chosen.map((f) => [f, addon[f.exportName]()]);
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

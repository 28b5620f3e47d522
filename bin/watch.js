'use strict';

// `system-info --watch [seconds]`: the machine, redrawn in place every
// interval and on every resize of the terminal. The figures come from the
// promise form of the add-on, so the sampling sleeps (200 ms for the
// processor, 100 ms for the interfaces) run on worker threads and the view
// keeps answering keys and signals. What happened in the last interval (the
// bytes the disks moved, the processes that used the processor) is the
// difference of two readings of the counters. Without a terminal it prints
// one plain report per interval; with --json one JSON object per line per
// interval.

const { performance } = require('node:perf_hooks');

const info = require('../lib/promises/index.js');
const { visible, width, cut, padEnd, padStart } = require('./text.js');

// ---------------------------------------------------------------- activity

// A partition's name is its disk's name and its number, with a 'p' between
// when the disk's name ends in a digit (sda1, nvme0n1p1, mmcblk0p2), the
// kernel's own rule; nvme0n10 is another disk, not a partition of nvme0n1.
function isPartition(name, names) {
  for (let i = name.length - 1; i > 0; i--) {
    const disk = name.slice(0, i);
    if (names.has(disk) && (/\d$/.test(disk) ? /^p\d+$/ : /^\d+$/).test(name.slice(i))) return true;
  }
  return false;
}

// The whole disks of a counters disks list: a partition's bytes are counted
// in its disk already, and loop, RAM and compressed-RAM devices are not
// storage.
function wholeDisks(disks) {
  const names = new Set(disks.map((d) => d.device));
  return disks.filter((d) => !/^(loop|ram|zram)/.test(d.device) && !isPartition(d.device, names));
}

// The bytes the whole disks read and wrote between two disks lists. A disk
// is the same disk while its name and number stay; one that appeared counts
// from 0, one that went is left out.
function diskActivity(before, after) {
  const earlier = new Map(before.map((d) => [`${d.device} ${d.major}:${d.minor}`, d]));
  let read = 0;
  let written = 0;
  for (const d of wholeDisks(after)) {
    const e = earlier.get(`${d.device} ${d.major}:${d.minor}`);
    read += Math.max(0, d.readBytes - (e?.readBytes ?? 0));
    written += Math.max(0, d.writtenBytes - (e?.writtenBytes ?? 0));
  }
  return { read, written };
}

const cpuSeconds = (p) => p.cpuUserSeconds + p.cpuSystemSeconds;

// The processes that used the processor between two processes lists taken
// `seconds` apart: the user and system seconds each used, ÷ the interval, as
// a percent of one CPU rounded to a tenth, the busiest first (the lower pid
// first among equals). A pid is the same process while its start time stays;
// one that started in the interval counts from its start, one that ended is
// left out, and one that used nothing is not listed.
function topProcesses(before, after, seconds) {
  const earlier = new Map(before.map((p) => [p.pid, p]));
  const used = [];
  for (const p of after) {
    const e = earlier.get(p.pid);
    const busy = cpuSeconds(p) - (e && e.startTime === p.startTime ? cpuSeconds(e) : 0);
    if (busy > 0) used.push({ pid: p.pid, name: p.name, percent: (busy / seconds) * 100 });
  }
  used.sort((a, b) => b.percent - a.percent || a.pid - b.pid);
  return used.map((p) => ({ ...p, percent: Math.round(p.percent * 10) / 10 }));
}

// What happened between two readings of the counters ({ at: seconds,
// disks, processes }): `io`, the disks' bytes, and `top`, the processes by
// their use of the processor; each null without two readings to compare.
function activity(before, after) {
  if (!before || !after || !(after.at > before.at)) return { io: null, top: null };
  return {
    io: before.disks && after.disks ? diskActivity(before.disks, after.disks) : null,
    top: before.processes && after.processes ? topProcesses(before.processes, after.processes, after.at - before.at) : null,
  };
}

// ---------------------------------------------------------------- screen

const ESC = '\x1b[';
const ENTER = `${ESC}?1049h${ESC}?25l`; // alternate screen, cursor hidden
const LEAVE = `${ESC}?25h${ESC}?1049l`; // cursor shown, main screen back
const CLEAR_LINE = `${ESC}2K`;
const CLEAR_BELOW = `${ESC}J`;
const moveTo = (row) => `${ESC}${row};1H`;

// Width of the plain report written without a terminal.
const PLAIN_COLUMNS = 80;

// Bars narrower than this are left out rather than shown useless.
const MIN_BAR = 5;
const MAX_BAR = 50;

function bar(percent, barWidth) {
  const filled = Math.max(0, Math.min(barWidth, Math.round((percent / 100) * barWidth)));
  return `[${'#'.repeat(filled)}${'.'.repeat(barWidth - filled)}]`;
}

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

// A text that may be cut to fit (a name), where figures are shown whole or
// not at all: a figure cut short would read as another figure.
const cuttable = (text) => ({ cuttable: visible(text) });

// The parts of a line, in order, while they fit in `columns`: a plain part
// whole or not at all, a cuttable part (and the first, the line's label) cut
// to the columns left. The first part that does not fit ends the line.
function fit(columns, parts) {
  let line = '';
  for (const [i, part] of parts.entries()) {
    const text = typeof part === 'string' ? part : part.cuttable;
    if (width(line) + width(text) <= columns) {
      line += text;
      continue;
    }
    if (i === 0 || typeof part !== 'string') line += cut(text, columns - width(line));
    break;
  }
  return line;
}

// The longest of the titles that fits, else the shortest cut.
function title(s, seconds, columns) {
  const stamp = s.time.toISOString().replace('T', ' ').slice(0, 19);
  const every = `every ${seconds} s`;
  const titles = [
    `system-info --watch: ${every}, ${stamp} UTC   (Ctrl-C quits)`,
    `system-info --watch: ${every}, ${stamp} UTC`,
    `${every}, ${stamp} UTC`,
    `${stamp.slice(11)} UTC, ${every}`,
  ];
  return titles.find((t) => width(t) <= columns) ?? cut(titles.at(-1), columns);
}

// Processor, memory and swap, each a bar, its share and its figures (and
// the processor's model name, cut to fit); the bars share a width that
// leaves room for the widest share and figures.
function usageLines(s, columns) {
  const m = s.memory;
  const rows = [
    { label: 'cpu      ', percent: s.cpu.usage, share: String(s.cpu.usage).padStart(3), figures: '', name: s.cpu.modelName },
    { label: 'memory   ', percent: m.usage, share: m.usage.toFixed(1).padStart(5), figures: `  ${m.used} of ${m.total} MiB` },
  ];
  if ('swapTotal' in m) {
    rows.push({ label: 'swap     ', percent: m.swapUsage, share: m.swapUsage.toFixed(1).padStart(5), figures: `  ${m.swapUsed} of ${m.swapTotal} MiB` });
  }
  const widest = Math.max(...rows.map((r) => width(` ${r.share} %${r.figures}`)));
  const room = Math.min(MAX_BAR, columns - 9 - 2 - widest);
  const barWidth = room >= MIN_BAR ? room : 0;
  const lines = rows.map((r) =>
    fit(columns, [r.label, barWidth ? `${bar(r.percent, barWidth)} ` : '', `${r.share} %`, r.figures, ...(r.name === undefined ? [] : ['   ', cuttable(r.name)])]),
  );
  if (!('swapTotal' in m)) lines.push(fit(columns, ['swap     ', 'none']));
  return lines;
}

function diskLine(s, columns) {
  if (!s.io) return fit(columns, ['disk     ', '(first interval)']);
  return fit(columns, [
    'disk     ',
    `read ${kib(s.io.read)}`,
    `, written ${kib(s.io.written)}`,
    ' in the last interval',
    s.disk ? `; ${s.disk.totalUsedSpace} of ${s.disk.totalSpace} GiB used` : '',
  ]);
}

// A table: the name column and as many of the figure columns as fit, each
// column as wide as its widest cell.
const NAME_WIDTH = 16;

function tableLines(heading, items, name, figureColumns, columns) {
  const names = items.map((i) => cut(visible(name(i)), NAME_WIDTH));
  let used = Math.min(columns, NAME_WIDTH);
  const shown = [];
  for (const c of figureColumns) {
    const w = Math.max(c.width, ...items.map((i) => c.value(i).length));
    if (used + 1 + w > columns) break;
    used += 1 + w;
    shown.push({ ...c, width: w });
  }
  const row = (text, cells) => cut(padEnd(text, NAME_WIDTH), columns) + cells.map((cell, k) => ` ${padStart(cell, shown[k].width)}`).join('');
  return [row(heading, shown.map((c) => c.head)), ...items.map((i, n) => row(names[n], shown.map((c) => c.value(i))))];
}

const INTERFACE_COLUMNS = [
  { head: 'upload KiB/s', value: (i) => i.upload.toFixed(2), width: 14 },
  { head: 'download KiB/s', value: (i) => i.download.toFixed(2), width: 16 },
  { head: 'sent MiB', value: (i) => i.totalUpload.toFixed(2), width: 10 },
  { head: 'received MiB', value: (i) => i.totalDownload.toFixed(2), width: 14 },
];

const PROCESS_COLUMNS = [
  { head: 'pid', value: (p) => String(p.pid), width: 7 },
  { head: 'cpu %', value: (p) => p.percent.toFixed(1), width: 7 },
];

// The screen of one sample: at most `rows` lines of at most `columns`
// columns. The title and the processor, memory and swap lines come first and
// always, the processes last, as many of the busiest as fit. When not all
// fits, the blank lines stay while all but the processes fit with them and
// one process; else they go, then the processes from the bottom up, then the
// interfaces at the end of the list, then the rest from the bottom up. A
// table heading without a row under it is left out.
function screen(s, { seconds, columns, rows = Infinity }) {
  const essential = [title(s, seconds, columns), ...usageLines(s, columns)];
  const more = [diskLine(s, columns)];
  if (s.active) {
    more.push(fit(columns, ['active   ', cuttable(s.active.name), ...s.active.ipInfo.map((a) => `  ${a.ipAddress}/${a.netmask}`)]));
  }
  const tables = [];
  if (s.interfaces.length > 0) tables.push(tableLines('interface', s.interfaces, (i) => i.name, INTERFACE_COLUMNS, columns));
  if (s.top?.length > 0) tables.push(tableLines('process', s.top, (p) => p.name, PROCESS_COLUMNS, columns));
  const spaced = [essential[0], '', ...essential.slice(1), ...more, ...tables.flatMap((t) => ['', ...t])];
  const processRows = s.top?.length > 0 ? s.top.length : 0;
  if (spaced.length <= rows) return spaced.map(visible);
  if (processRows > 0 && spaced.length - processRows + 1 <= rows) return spaced.slice(0, rows).map(visible);
  const compact = [...essential, ...more, ...tables.flat()].slice(0, Math.max(0, rows));
  let heading = essential.length + more.length;
  for (const t of tables) {
    if (compact.length === heading + 1) compact.pop();
    heading += t.length;
  }
  return compact.map(visible);
}

// The counters the view takes the interval's activity from, read at `at`
// seconds of a monotonic clock; null when they cannot be read, and the view
// goes on without them.
async function reading() {
  const at = performance.now() / 1000;
  try {
    const { disks, processes } = await info.readCounters(['disks', 'processes']);
    return { at, disks, processes };
  } catch {
    return null;
  }
}

// One sample of everything the view shows. The counters are read after the
// sampling calls, so that two readings are an interval apart.
async function sample(previous) {
  const [cpu, memory, disk, interfaces, active] = await Promise.all([
    info.getCpuInfo(),
    info.getMemoryInfo(),
    info.getDiskInfo(),
    info.getNetworkInfo(),
    info.getCurrentNetwork(),
  ]);
  const counters = await reading();
  return { time: new Date(), cpu, memory, disk, ...activity(previous, counters), interfaces, active, counters };
}

function watch({ seconds = 1, json = false, out = process.stdout } = {}) {
  const live = !json && out.isTTY;
  let stopped = false;
  let timer = null;
  // The first interval's activity is measured from the start.
  let previous = reading();
  let last = null;

  const stop = (code) => {
    if (stopped) return;
    stopped = true;
    clearTimeout(timer);
    if (live) {
      try {
        out.write(LEAVE);
      } catch {
        // The terminal is gone; nothing to restore.
      }
    }
    process.exitCode = code;
    // The workers are unreferenced when idle; a call in flight would hold
    // the process open for at most its 200 ms.
    process.removeListener('SIGINT', onInt);
    process.removeListener('SIGTERM', onTerm);
    setImmediate(() => process.exit(code));
  };
  const onInt = () => stop(0);
  const onTerm = () => stop(0);
  process.on('SIGINT', onInt);
  process.on('SIGTERM', onTerm);
  // A closed pipe (`| head`) ends the view quietly.
  out.on('error', () => stop(0));

  // Each line drawn at its row after clearing it, and the rows below the
  // last cleared: nothing is written past the last row, so nothing scrolls.
  const draw = () => {
    const rows = out.rows || 24;
    const lines = screen(last, { seconds, columns: out.columns || 80, rows });
    const text = lines.map((l, i) => `${moveTo(i + 1)}${CLEAR_LINE}${l}`).join('');
    out.write(text + (lines.length < rows ? `${moveTo(lines.length + 1)}${CLEAR_BELOW}` : ''));
  };
  if (live) {
    out.write(ENTER);
    out.on('resize', () => last && !stopped && draw());
  }

  const tick = async () => {
    const started = Date.now();
    let s;
    try {
      s = await sample(await previous);
    } catch (err) {
      if (live) out.write(LEAVE);
      process.stderr.write(`system-info: ${err.message}\n`);
      stop(1);
      return;
    }
    if (stopped) return;
    previous = s.counters;
    last = s;
    if (json) {
      const { counters, ...record } = s;
      out.write(`${JSON.stringify(record)}\n`);
    } else if (live) {
      draw();
    } else {
      out.write(`${screen(s, { seconds, columns: PLAIN_COLUMNS }).join('\n')}\n\n`);
    }
    timer = setTimeout(tick, Math.max(0, seconds * 1000 - (Date.now() - started)));
  };
  tick();
}

module.exports = { watch, screen, activity, wholeDisks };

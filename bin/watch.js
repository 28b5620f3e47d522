'use strict';

// `system-info --watch [seconds]`: the machine, redrawn in place every
// interval and on every resize of the terminal. The figures come from the
// promise form of the add-on, so the sampling sleeps (200 ms for the
// processor, 100 ms for the interfaces) run on worker threads and the view
// keeps answering keys and signals. Without a terminal it prints one plain
// report per interval; with --json one JSON object per line per interval.

const { blockDeviceBytes } = require('../lib/disk-activity.js');
const info = require('../lib/promises.js');
const { visible, width, cut, padEnd, padStart } = require('./text.js');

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

// The interface table: the name column and as many of the figure columns as
// fit, each column as wide as its widest cell.
const INTERFACE_COLUMNS = [
  { head: 'upload KiB/s', value: (i) => i.upload.toFixed(2), width: 14 },
  { head: 'download KiB/s', value: (i) => i.download.toFixed(2), width: 16 },
  { head: 'sent MiB', value: (i) => i.totalUpload.toFixed(2), width: 10 },
  { head: 'received MiB', value: (i) => i.totalDownload.toFixed(2), width: 14 },
];
const NAME_WIDTH = 16;

function interfaceLines(interfaces, columns) {
  const names = interfaces.map((i) => cut(visible(i.name), NAME_WIDTH));
  let used = Math.min(columns, NAME_WIDTH);
  const shown = [];
  for (const c of INTERFACE_COLUMNS) {
    const w = Math.max(c.width, ...interfaces.map((i) => c.value(i).length));
    if (used + 1 + w > columns) break;
    used += 1 + w;
    shown.push({ ...c, width: w });
  }
  const row = (name, cells) => cut(padEnd(name, NAME_WIDTH), columns) + cells.map((cell, k) => ` ${padStart(cell, shown[k].width)}`).join('');
  return [
    row('interface', shown.map((c) => c.head)),
    ...interfaces.map((i, n) => row(names[n], shown.map((c) => c.value(i)))),
  ];
}

// The screen of one sample: at most `rows` lines of at most `columns`
// columns. The title and the processor, memory and swap lines come first and
// always; when not all fits, the blank lines go, then the interfaces at the
// end of the list, then the rest from the bottom up.
function screen(s, { seconds, columns, rows = Infinity }) {
  const essential = [title(s, seconds, columns), ...usageLines(s, columns)];
  const more = [diskLine(s, columns)];
  if (s.active) {
    more.push(fit(columns, ['active   ', cuttable(s.active.name), ...s.active.ipInfo.map((a) => `  ${a.ipAddress}/${a.netmask}`)]));
  }
  const table = s.interfaces.length > 0 ? interfaceLines(s.interfaces, columns) : [];
  const full = [essential[0], '', ...essential.slice(1), ...more, ...(table.length ? ['', ...table] : [])];
  if (full.length <= rows) return full.map(visible);
  const compact = [...essential, ...more, ...table].slice(0, Math.max(0, rows));
  // A table heading without a row under it says nothing.
  if (table.length > 0 && compact.length === essential.length + more.length + 1) compact.pop();
  return compact.map(visible);
}

// One sample of everything the view shows.
async function sample(previousDisk) {
  const [cpu, memory, disk, interfaces, active] = await Promise.all([
    info.getCpuInfo(),
    info.getMemoryInfo(),
    info.getDiskInfo(),
    info.getNetworkInfo(),
    info.getCurrentNetwork(),
  ]);
  const diskNow = blockDeviceBytes();
  const io =
    diskNow && previousDisk
      ? { read: Math.max(0, diskNow.read - previousDisk.read), written: Math.max(0, diskNow.written - previousDisk.written) }
      : null;
  return { time: new Date(), cpu, memory, disk, io, interfaces, active, diskNow };
}

function watch({ seconds = 1, json = false, out = process.stdout } = {}) {
  const live = !json && out.isTTY;
  let stopped = false;
  let timer = null;
  let previousDisk = blockDeviceBytes();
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
      s = await sample(previousDisk);
    } catch (err) {
      if (live) out.write(LEAVE);
      process.stderr.write(`system-info: ${err.message}\n`);
      stop(1);
      return;
    }
    if (stopped) return;
    previousDisk = s.diskNow ?? previousDisk;
    last = s;
    if (json) {
      const { diskNow, ...record } = s;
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

module.exports = { watch, screen };

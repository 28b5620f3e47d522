'use strict';

// `system-info --watch [seconds]`: the machine, redrawn in place every
// interval. The figures come from the promise form of the add-on, so the
// sampling sleeps (200 ms for the processor, 100 ms for the interfaces) run
// on worker threads and the view keeps answering keys and signals. Without a
// terminal it prints one plain report per interval; with --json one JSON
// object per line per interval.

const fs = require('node:fs');

const info = require('../lib/promises.js');

const ESC = '\x1b[';
const ENTER = `${ESC}?1049h${ESC}?25l`; // alternate screen, cursor hidden
const LEAVE = `${ESC}?25h${ESC}?1049l`; // cursor shown, main screen back
const HOME = `${ESC}H`;
const CLEAR_BELOW = `${ESC}J`;
const CLEAR_LINE = `${ESC}K`;

// Sectors of /proc/diskstats are 512 bytes whatever the device's own size.
const SECTOR = 512;

// Bytes read and written by the block devices since boot, summed over the
// whole disks (partitions are counted in their disk already). The add-on's
// disk figures are a back-to-back sample of the processes' counters, not a
// rate over an interval, so the view takes its per-interval figures here.
function diskBytes() {
  let text;
  try {
    text = fs.readFileSync('/proc/diskstats', 'utf8');
  } catch {
    return null;
  }
  let read = 0;
  let written = 0;
  for (const line of text.split('\n')) {
    const f = line.trim().split(/\s+/);
    if (f.length < 10) continue;
    const name = f[2];
    // Partitions and device-mapper children would count their bytes twice.
    if (/^(loop|ram|zram)/.test(name) || fs.existsSync(`/sys/class/block/${name}/partition`)) continue;
    read += Number(f[5]) * SECTOR;
    written += Number(f[9]) * SECTOR;
  }
  return { read, written };
}

function bar(percent, width) {
  const filled = Math.max(0, Math.min(width, Math.round((percent / 100) * width)));
  return `[${'#'.repeat(filled)}${'.'.repeat(width - filled)}]`;
}

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

function addresses(iface) {
  return iface.ipInfo.map((a) => `${a.ipAddress}/${a.netmask}`).join(', ');
}

// One sample of everything the view shows.
async function sample(previousDisk) {
  const [cpu, memory, disk, interfaces, active] = await Promise.all([
    info.getCpuInfo(),
    info.getMemoryInfo(),
    info.getDiskInfo ? info.getDiskInfo() : null,
    info.getNetworkInfo ? info.getNetworkInfo() : [],
    info.getCurrentNetwork ? info.getCurrentNetwork() : null,
  ]);
  const diskNow = diskBytes();
  const io =
    diskNow && previousDisk
      ? { read: Math.max(0, diskNow.read - previousDisk.read), written: Math.max(0, diskNow.written - previousDisk.written) }
      : null;
  return { time: new Date(), cpu, memory, disk, io, interfaces, active, diskNow };
}

function lines(s, seconds, width) {
  const barWidth = Math.max(10, Math.min(50, width - 40));
  const m = s.memory;
  const out = [
    `system-info --watch: every ${seconds} s, ${s.time.toISOString().replace('T', ' ').slice(0, 19)} UTC   (Ctrl-C quits)`,
    '',
    `cpu      ${bar(s.cpu.usage ?? 0, barWidth)} ${String(s.cpu.usage ?? 0).padStart(3)} %   ${s.cpu.modelName}`,
    `memory   ${bar(m.usage, barWidth)} ${m.usage.toFixed(1).padStart(5)} %  ${m.used} of ${m.total} MiB`,
    'swapTotal' in m
      ? `swap     ${bar(m.swapUsage, barWidth)} ${m.swapUsage.toFixed(1).padStart(5)} %  ${m.swapUsed} of ${m.swapTotal} MiB`
      : 'swap     none',
    s.io
      ? `disk     read ${kib(s.io.read)}, written ${kib(s.io.written)} in the last interval` +
        (s.disk ? `; ${s.disk.totalUsedSpace} of ${s.disk.totalSpace} GiB used` : '')
      : 'disk     (first interval)',
  ];
  if (s.active) {
    out.push(`active   ${s.active.name}${s.active.ipInfo.length ? ` (${addresses(s.active)})` : ''}`);
  }
  if (s.interfaces.length > 0) {
    out.push('', 'interface          upload KiB/s   download KiB/s   sent MiB   received MiB');
    const sorted = [...s.interfaces].sort((a, b) => a.name.localeCompare(b.name));
    for (const i of sorted) {
      out.push(
        `${i.name.padEnd(16).slice(0, 16)} ${i.upload.toFixed(2).padStart(14)} ${i.download.toFixed(2).padStart(16)} ` +
          `${i.totalUpload.toFixed(2).padStart(10)} ${i.totalDownload.toFixed(2).padStart(14)}`,
      );
    }
  }
  return out;
}

function watch({ seconds = 1, json = false, out = process.stdout } = {}) {
  const live = !json && out.isTTY;
  let stopped = false;
  let timer = null;
  let previousDisk = diskBytes();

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

  if (live) out.write(ENTER);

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
    if (json) {
      const { diskNow, ...record } = s;
      out.write(`${JSON.stringify(record)}\n`);
    } else if (live) {
      const text = lines(s, seconds, out.columns || 80).map((l) => `${l}${CLEAR_LINE}`);
      out.write(`${HOME}${text.join('\n')}\n${CLEAR_BELOW}`);
    } else {
      out.write(`${lines(s, seconds, 80).join('\n')}\n\n`);
    }
    timer = setTimeout(tick, Math.max(0, seconds * 1000 - (Date.now() - started)));
  };
  tick();
}

module.exports = { watch, lines, bar };

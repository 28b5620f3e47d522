'use strict';

// The bytes the machine's block devices have read and written since boot,
// for the live view's per-interval disk figures (the add-on's getDiskInfo()
// gives a back-to-back sample of the processes' counters, not a rate).

const fs = require('node:fs');

// Sectors of /proc/diskstats are 512 bytes whatever the device's own size.
const SECTOR = 512;

// The lines of /proc/diskstats as records of the counters module's
// DiskCounters shape (lib/counters.d.ts), the fields the view needs; null
// when the file cannot be read. When the counters module is built, this is
// readCounters(['disks']).disks.
function diskCounters() {
  let text;
  try {
    text = fs.readFileSync('/proc/diskstats', 'utf8');
  } catch {
    return null;
  }
  return parseDiskstats(text);
}

// Fields (proc(5) / Documentation/admin-guide/iostats): 1 major, 2 minor,
// 3 device name, 6 sectors read, 10 sectors written.
function parseDiskstats(text) {
  const disks = [];
  for (const line of text.split('\n')) {
    const f = line.trim().split(/\s+/);
    if (f.length < 10) continue;
    disks.push({ device: f[2], major: Number(f[0]), minor: Number(f[1]), readBytes: Number(f[5]) * SECTOR, writtenBytes: Number(f[9]) * SECTOR });
  }
  return disks;
}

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

// Summed over the whole disks: a partition's bytes are counted in its disk
// already, and loop, RAM and compressed-RAM devices are not storage.
function wholeDiskBytes(disks) {
  const names = new Set(disks.map((d) => d.device));
  let read = 0;
  let written = 0;
  for (const d of disks) {
    if (/^(loop|ram|zram)/.test(d.device) || isPartition(d.device, names)) continue;
    read += d.readBytes;
    written += d.writtenBytes;
  }
  return { read, written };
}

// { read, written } in bytes since boot, or null when unreadable.
function blockDeviceBytes() {
  const disks = diskCounters();
  return disks && wholeDiskBytes(disks);
}

module.exports = { blockDeviceBytes, wholeDiskBytes, parseDiskstats };

'use strict';

// Finding, checking and loading the package's native modules (modules.js).
// The files tried for a module, in order: a build from source in
// build/Release (then build/Debug), unless PREBUILDS_ONLY is set, then the
// prebuilt binaries of prebuilds/<platform>-<arch>/ that node-gyp-build's
// rules fit to this runtime, ARM version and C library (LIBC), most specific
// first. Before the dynamic loader sees a file, its ELF header, segments and
// needed C library are held against this Node.js executable's: a binary for
// another processor or C library, or one cut short, is passed over with its
// name and the reason, since the dynamic loader reports the first as "No such
// file or directory" and ends the whole process with SIGBUS on the last when
// it touches the missing pages. The first file that passes and loads serves;
// those passed over before it are named in a warning.
//
// Off Linux nothing is loaded: the module's functions each throw an Error
// saying so, so that a project depending on the package installs and loads
// on a developer's macOS or Windows machine.

const fs = require('node:fs');
const path = require('node:path');
const nodeGypBuild = require('node-gyp-build');

const { NATIVE_MODULES } = require('./modules.js');

const ROOT = path.resolve(__dirname, '../..');

const BUILD_HINT =
  'build it from source with `npm rebuild system_info_node --build-from-source` ' +
  '(needs CMake 3.18 or later, make or ninja, and a C and C++20 compiler: gcc/g++ 12 or clang 14)';

function nativeModule(name) {
  const module = NATIVE_MODULES.find((m) => m.name === name);
  if (module === undefined) throw new Error(`system_info_node: no native module is named ${name}`);
  return module;
}

function readdir(dir) {
  try {
    return fs.readdirSync(dir);
  } catch {
    return [];
  }
}

// The files to try for module `name`, in order.
function candidates(name) {
  const files = [];
  if (!process.env.PREBUILDS_ONLY) {
    for (const dir of ['build/Release', 'build/Debug']) {
      const file = path.join(ROOT, dir, `${name}.node`);
      if (fs.existsSync(file)) files.push(file);
    }
  }
  const prebuilds = path.join(ROOT, 'prebuilds');
  const tuples = readdir(prebuilds)
    .map(nodeGypBuild.parseTuple)
    .filter(nodeGypBuild.matchTuple(process.platform, process.arch))
    .sort(nodeGypBuild.compareTuples);
  for (const tuple of tuples) {
    const dir = path.join(prebuilds, tuple.name);
    const fitting = readdir(dir)
      .filter((file) => file.startsWith(`${name}.`))
      .map(nodeGypBuild.parseTags)
      .filter(nodeGypBuild.matchTags('node', process.versions.modules))
      .sort(nodeGypBuild.compareTags('node'));
    files.push(...fitting.map((tags) => path.join(dir, tags.file)));
  }
  return files;
}

const ELF_MAGIC = 0x7f454c46;
const ET_DYN = 3;
const PT_LOAD = 1;
const PT_DYNAMIC = 2;
const PT_INTERP = 3;
const DT_NEEDED = 1;
const DT_STRTAB = 5;
const DT_STRSZ = 10;

// e_machine codes of the processors Node.js runs on, for the message.
const MACHINES = new Map([
  [3, 'x86'],
  [21, 'PowerPC64'],
  [22, 'S/390'],
  [40, 'ARM'],
  [62, 'x86-64'],
  [183, 'AArch64'],
  [243, 'RISC-V'],
  [258, 'LoongArch'],
]);

function readAt(fd, length, position) {
  const bytes = Buffer.alloc(length);
  return bytes.subarray(0, fs.readSync(fd, bytes, 0, length, position));
}

// The fields of an ELF file header that decide whether it can join this
// process; null when the bytes are not one.
function header(bytes) {
  if (bytes.length < 52 || bytes.readUInt32BE(0) !== ELF_MAGIC) return null;
  const wide = bytes[4] === 2;
  const little = bytes[5] === 1;
  const u16 = (b, at) => (little ? b.readUInt16LE(at) : b.readUInt16BE(at));
  const u32 = (b, at) => (little ? b.readUInt32LE(at) : b.readUInt32BE(at));
  const u64 = (b, at) => Number(little ? b.readBigUInt64LE(at) : b.readBigUInt64BE(at));
  const word = wide ? u64 : u32;
  if (wide && bytes.length < 64) return null;
  return {
    ident: bytes.readUInt16BE(4), // class and byte order
    wide,
    machine: u16(bytes, 18),
    type: u16(bytes, 16),
    phoff: word(bytes, wide ? 32 : 28),
    phentsize: u16(bytes, wide ? 54 : 42),
    phnum: u16(bytes, wide ? 56 : 44),
    u32,
    word,
  };
}

// The program headers of an ELF file whose table lies within `size` bytes.
function segments(fd, h) {
  const table = readAt(fd, h.phentsize * h.phnum, h.phoff);
  return Array.from({ length: h.phnum }, (_, i) => {
    const at = i * h.phentsize;
    return {
      type: h.u32(table, at),
      offset: h.word(table, at + (h.wide ? 8 : 4)),
      vaddr: h.word(table, at + (h.wide ? 16 : 8)),
      filesz: h.word(table, at + (h.wide ? 32 : 16)),
    };
  });
}

// The C library an object links against, from the libraries it needs (a
// shared object) or its program interpreter (an executable); null when
// neither says.
function cLibrary(names) {
  if (names.some((n) => /^libc\.so\.6$|\/ld-linux[^/]*$/.test(n))) return 'glibc';
  if (names.some((n) => /^libc\.so$|^libc\.musl-|\/ld-musl-[^/]*$/.test(n))) return 'musl';
  return null;
}

// The DT_NEEDED names of a whole ELF file.
function neededLibraries(fd, h, segs, size) {
  const dynamic = segs.find((s) => s.type === PT_DYNAMIC);
  if (dynamic === undefined) return [];
  const entry = h.wide ? 16 : 8;
  const bytes = readAt(fd, dynamic.filesz, dynamic.offset);
  const needed = [];
  let strtab;
  let strsz = 0;
  for (let at = 0; at + entry <= bytes.length; at += entry) {
    const tag = h.word(bytes, at);
    const value = h.word(bytes, at + entry / 2);
    if (tag === 0) break;
    if (tag === DT_NEEDED) needed.push(value);
    else if (tag === DT_STRTAB) strtab = value;
    else if (tag === DT_STRSZ) strsz = value;
  }
  const load = segs.find((s) => s.type === PT_LOAD && strtab >= s.vaddr && strtab < s.vaddr + s.filesz);
  if (load === undefined) return [];
  const strings = readAt(fd, Math.min(strsz, size), load.offset + (strtab - load.vaddr));
  return needed.map((at) => strings.toString('latin1', at, strings.indexOf(0, at)));
}

// This Node.js executable's header and C library; null without /proc, when
// the comparison is left to the dynamic loader.
function ownExecutable() {
  let fd;
  try {
    fd = fs.openSync('/proc/self/exe', 'r');
    const h = header(readAt(fd, 64, 0));
    if (h === null) return null;
    const interp = segments(fd, h).find((s) => s.type === PT_INTERP);
    const interpreter = interp ? readAt(fd, interp.filesz, interp.offset).toString('latin1').replace(/\0.*$/s, '') : '';
    return { header: h, libc: cLibrary([interpreter]) };
  } catch {
    return null;
  } finally {
    if (fd !== undefined) fs.closeSync(fd);
  }
}

function describe(h) {
  return `${MACHINES.get(h.machine) ?? `machine ${h.machine}`}, ${h.wide ? 64 : 32}-bit`;
}

// Why `file` cannot be loaded into this process, or null when its header and
// segments are whole and fit this processor and C library.
function problemOf(file) {
  let fd;
  try {
    fd = fs.openSync(file, 'r');
  } catch (error) {
    return `cannot be opened (${error.code})`;
  }
  try {
    const size = fs.fstatSync(fd).size;
    const h = header(readAt(fd, 64, 0));
    if (h === null) return 'is not an ELF file';
    const self = ownExecutable();
    if (self !== null && (h.ident !== self.header.ident || h.machine !== self.header.machine)) {
      return `is built for ${describe(h)}, not for this ${describe(self.header)} Node.js`;
    }
    if (h.type !== ET_DYN) return 'is not a shared object';
    if (h.phentsize < (h.wide ? 56 : 32)) return 'has a damaged header';
    if (h.phoff + h.phentsize * h.phnum > size) return `is cut short (${size} bytes)`;
    const segs = segments(fd, h);
    for (const s of segs) {
      if ((s.type === PT_LOAD || s.type === PT_DYNAMIC) && s.offset + s.filesz > size) {
        return `is cut short (${size} bytes, its segments need ${s.offset + s.filesz})`;
      }
    }
    const libc = cLibrary(neededLibraries(fd, h, segs, size));
    if (self?.libc && libc && libc !== self.libc) {
      return `links against ${libc}, not against this Node.js's ${self.libc}`;
    }
    return null;
  } finally {
    fs.closeSync(fd);
  }
}

// The first file of module `name` that passes problemOf and `tryLoad`
// (which returns { value } or { why }), with what it gave; and the files
// passed over, each with its reason.
function choose(name, tryLoad) {
  const refused = [];
  for (const file of candidates(name)) {
    let problem = problemOf(file);
    if (problem === null) {
      const outcome = tryLoad(file);
      if (!('why' in outcome)) return { file, value: outcome.value, refused };
      problem = `does not load: ${outcome.why}`;
    }
    refused.push({ file, problem });
  }
  return { file: null, refused };
}

// What the prebuilt binaries are looked for, for the message when none fits.
function wanted() {
  const own = ownExecutable()?.libc;
  const asked = process.env.LIBC;
  let libc = own ?? 'this C library';
  if (asked) libc = `${asked} (asked for by LIBC=${asked}${own && own !== asked ? `; this Node.js uses ${own}` : ''})`;
  return `${process.platform}-${process.arch} with ${libc}`;
}

// Why no file of module `name` serves: the files passed over, or that there is none.
function noBinaryReason(refused) {
  if (refused.length === 0) return `no prebuilt binary for ${wanted()}`;
  return refused.map(({ file, problem }) => `the add-on binary ${file} ${problem}`).join('; ');
}

const NOT_LINUX_CODE = 'ERR_SYSTEM_INFO_NOT_LINUX';
const notLinux = () =>
  `the package reads Linux's /proc and /sys and does not run on ${process.platform}`;

// Off Linux: the module's functions, each throwing.
function offLinux(module) {
  const exports = {};
  for (const fn of module.functions) {
    exports[fn] = {
      [fn]() {
        const error = new Error(`system_info_node: ${fn}() is not available: ${notLinux()}`);
        error.code = NOT_LINUX_CODE;
        throw error;
      },
    }[fn];
  }
  return exports;
}

const requireFile = (file) => {
  try {
    return { value: require(file) };
  } catch (error) {
    return { why: error.message };
  }
};

// The Error of load and locate when no file of a module serves.
function noBinaryError(refused) {
  if (refused.length === 0) {
    return new Error(`system_info_node: no binary of the add-on fits this machine (${wanted()}); ${BUILD_HINT}.`);
  }
  return new Error(`system_info_node: ${noBinaryReason(refused)}; reinstall the package or ${BUILD_HINT}.`);
}

// The exports object of native module `name`, or an Error naming the files
// tried and the way out.
function load(name) {
  const module = nativeModule(name);
  if (process.platform !== 'linux') return offLinux(module);
  const { file, value, refused } = choose(name, requireFile);
  if (file !== null) {
    for (const { file: other, problem } of refused) {
      process.emitWarning(`passed over ${other}: it ${problem}; loaded ${file}`, { code: 'SYSTEM_INFO_BINARY_REFUSED' });
    }
    return value;
  }
  throw noBinaryError(refused);
}

// The file load(name) would use; throws as load does when there is none.
function locate(name) {
  const { file, refused } = choose(name, () => ({}));
  if (file === null) throw noBinaryError(refused);
  return file;
}

module.exports = { ROOT, NATIVE_MODULES, candidates, problemOf, choose, noBinaryReason, notLinux, load, locate };

'use strict';

// Finding, checking and loading the add-on's binary. node-gyp-build picks the
// file: a build from source in build/Release when there is one, else the
// prebuilt binary of prebuilds/<platform>-<arch>/ that fits this runtime and
// C library. Before the dynamic loader sees the file, its ELF header is held
// against this Node.js executable's: a binary for another processor or one
// cut short is refused with its name, since the dynamic loader reports the
// first as "No such file or directory" and ends the whole process with SIGBUS
// on the second when it touches the missing pages.

const fs = require('node:fs');
const path = require('node:path');
const nodeGypBuild = require('node-gyp-build');

const ROOT = path.resolve(__dirname, '..');

const BUILD_HINT =
  'build it from source with `npm rebuild system_info_node --build-from-source` ' +
  '(needs CMake 3.18 or later, make or ninja, and a C and C++20 compiler: gcc/g++ 12 or clang 14)';

// The package builds two modules: the nine exports (system_info_node) and
// the counters (system_info_counters). node-gyp-build takes the first *.node
// file of build/Release, whichever it is, so a build from source is looked
// up by name; prebuilt binaries are chosen by node-gyp-build among the files
// of the module's name.
const DEFAULT_NAME = 'system_info_node';

// The path of the binary of module `name`; throws an Error saying what to do
// when there is none for this machine.
function locate(name = DEFAULT_NAME) {
  if (!process.env.PREBUILDS_ONLY) {
    for (const dir of ['build/Release', 'build/Debug']) {
      const file = path.join(ROOT, dir, `${name}.node`);
      if (fs.existsSync(file)) return file;
    }
  }
  try {
    const file = nodeGypBuild.path(ROOT);
    const wanted = path.join(path.dirname(file), path.basename(file).replace(/^[^.]+/, name));
    if (fs.existsSync(wanted)) return wanted;
    throw new Error(`no ${name} binary beside ${file}`);
  } catch (error) {
    throw new Error(`system_info_node: no binary of the add-on fits this machine; ${BUILD_HINT}.\n${error.message}`);
  }
}

const ELF_MAGIC = 0x7f454c46;
const ET_DYN = 3;
const PT_LOAD = 1;
const PT_DYNAMIC = 2;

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

// This Node.js executable's header; null without /proc, when the processor
// comparison is left to the dynamic loader.
function ownHeader() {
  let fd;
  try {
    fd = fs.openSync('/proc/self/exe', 'r');
    return header(readAt(fd, 64, 0));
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
// segments are whole and fit this processor.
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
    const self = ownHeader();
    if (self !== null && (h.ident !== self.ident || h.machine !== self.machine)) {
      return `is built for ${describe(h)}, not for this ${describe(self)} Node.js`;
    }
    if (h.type !== ET_DYN) return 'is not a shared object';
    if (h.phentsize < (h.wide ? 56 : 32)) return 'has a damaged header';
    if (h.phoff + h.phentsize * h.phnum > size) return `is cut short (${size} bytes)`;
    const table = readAt(fd, h.phentsize * h.phnum, h.phoff);
    for (let i = 0; i < h.phnum; i++) {
      const at = i * h.phentsize;
      const type = h.u32(table, at);
      if (type !== PT_LOAD && type !== PT_DYNAMIC) continue;
      const offset = h.word(table, at + (h.wide ? 8 : 4));
      const filesz = h.word(table, at + (h.wide ? 32 : 16));
      if (offset + filesz > size) return `is cut short (${size} bytes, its segments need ${offset + filesz})`;
    }
    return null;
  } finally {
    fs.closeSync(fd);
  }
}

// The exports object of module `name`, or an Error naming the file and the
// way out.
function load(name = DEFAULT_NAME) {
  const file = locate(name);
  const problem = problemOf(file);
  if (problem !== null) {
    throw new Error(`system_info_node: the add-on binary ${file} ${problem}; reinstall the package or ${BUILD_HINT}.`);
  }
  try {
    return require(file);
  } catch (error) {
    throw new Error(`system_info_node: cannot load ${file}: ${error.message}; ${BUILD_HINT}.`, { cause: error });
  }
}

module.exports = { ROOT, locate, problemOf, load };

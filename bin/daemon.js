'use strict';

// What the long-running commands (serve, push) share: their command lines
// read flag by flag, the flags of the reading they both take, and their
// start: the command line read, with status 2 and the usage when it is bad
// and 0 after --help; one line and status 1 off Linux, where there are no
// counters; and SIGUSR1 taken from Node's inspector, which would otherwise
// open on 127.0.0.1:9229, from where any local user could run code as this
// process's user.

const { notLinux } = require('../lib/loader/binary.js');

// The collectors' own flags (lib/exporters/prometheus/collectors/: the
// node exporter's names, so a command line moves over unchanged): flag ->
// the option it sets and its kind. A 'regexp' flag's empty value excludes
// nothing; a 'boolean' flag is set by its name alone or `=true`/`=false`,
// and cleared by its name after --no-.
const { OPTIONS } = require('../lib/exporters/prometheus/collector-list.js');

const COLLECTOR_FLAGS = new Map([...OPTIONS].map(([key, { flag, kind }]) => [flag, { key, kind }]));

// The flags of a kind, for the usage texts.
function collectorFlags(kind) {
  return [...COLLECTOR_FLAGS].filter(([, declared]) => declared.kind === kind).map(([flag]) => flag);
}

// The usage lines of the collectors' flags.
function collectorFlagsUsage() {
  const lines = [`  exclusions: ${collectorFlags('regexp').join(', ')}\n`];
  const strings = collectorFlags('string');
  if (strings.length > 0) lines.push(`  collector settings: ${strings.map((f) => `${f}=VALUE`).join(', ')}\n`);
  const booleans = collectorFlags('boolean');
  if (booleans.length > 0) lines.push(`  collector switches: ${booleans.map((f) => `${f}[=false]`).join(', ')}\n`);
  return lines.join('');
}

function booleanFlag(flag, value, argument) {
  const negated = flag.startsWith('--no-') && COLLECTOR_FLAGS.get(`--${flag.slice(5)}`)?.kind === 'boolean';
  const declared = COLLECTOR_FLAGS.get(negated ? `--${flag.slice(5)}` : flag);
  if (declared?.kind !== 'boolean') return null;
  if (negated || argument === flag) return [declared.key, !negated];
  const text = value();
  if (text !== 'true' && text !== 'false') throw new Error(`${flag} takes true or false, not "${text}"`);
  return [declared.key, text === 'true'];
}

// A duration as Go writes one (the node exporter's flags): "5s", "500ms",
// "1m30s", "1.5s"; in milliseconds, or null.
const UNIT_MS = { ns: 1e-6, us: 1e-3, 'µs': 1e-3, ms: 1, s: 1000, m: 60_000, h: 3_600_000 };
function parseDuration(text) {
  if (text === '0') return 0;
  if (!/^(\d+(\.\d*)?|\.\d+)(ns|us|µs|ms|s|m|h)((\d+(\.\d*)?|\.\d+)(ns|us|µs|ms|s|m|h))*$/.test(text)) return null;
  let ms = 0;
  for (const [, n, unit] of text.matchAll(/(\d+(?:\.\d*)?|\.\d+)(ns|us|µs|ms|s|m|h)/g)) ms += Number(n) * UNIT_MS[unit];
  return Math.round(ms);
}

// Calls visit(flag, value, argument) for each argument in turn: `flag` is
// its name ("--x" of "--x=1"), value() its value (what follows "=", or the
// next argument). True when --help (or -h) is asked for, which ends it.
function eachFlag(argv, visit) {
  for (let i = 0; i < argv.length; i++) {
    const eq = argv[i].indexOf('=');
    const [flag, inline] = argv[i].startsWith('--') && eq > 0 ? [argv[i].slice(0, eq), argv[i].slice(eq + 1)] : [argv[i], undefined];
    const value = () => {
      if (inline !== undefined) return inline;
      if (i + 1 >= argv.length) throw new Error(`${flag} takes a value`);
      return argv[++i];
    };
    if (flag === '--help' || flag === '-h') return true;
    visit(flag, value, argv[i]);
  }
  return false;
}

// The flags of what is read, which serve and push both take, set in
// `options` (those of lib/exporters/prometheus/index.js); false for any other flag.
function readingFlag(flag, value, options, argument = flag) {
  let boolean;
  if (flag === '--no-process') {
    options.process = false;
  } else if (flag === '--collector.filesystem.mount-timeout') {
    const text = value();
    const ms = parseDuration(text);
    if (ms === null || ms > 2147483647) throw new Error(`${flag} takes a duration such as 5s or 500ms, not "${text}"`);
    options.filesystemTimeout = ms;
  } else if (flag === '--path.rootfs') {
    // The host's files seen from a container: /proc, /sys and the rest read
    // under this directory.
    const dir = value();
    if (!dir.startsWith('/')) throw new Error(`${flag} takes an absolute path, not "${dir}"`);
    options.root = dir;
  } else if (COLLECTOR_FLAGS.get(flag)?.kind === 'regexp') {
    const text = value();
    try {
      options[COLLECTOR_FLAGS.get(flag).key] = text === '' ? null : new RegExp(text);
    } catch (err) {
      throw new Error(`${flag}: ${err.message}`);
    }
  } else if (COLLECTOR_FLAGS.get(flag)?.kind === 'string') {
    options[COLLECTOR_FLAGS.get(flag).key] = value();
  } else if ((boolean = booleanFlag(flag, value, argument)) !== null) {
    options[boolean[0]] = boolean[1];
  } else {
    return false;
  }
  return true;
}

// { args } to go on with, or { status } to exit with.
function start(name, argv, parseArgs, usage) {
  let args;
  try {
    args = parseArgs(argv);
  } catch (err) {
    process.stderr.write(`system-info ${name}: ${err.message}\n${usage}`);
    return { status: 2 };
  }
  if (args.help) {
    process.stdout.write(usage);
    return { status: 0 };
  }
  if (process.platform !== 'linux') {
    process.stderr.write(`system-info ${name}: ${notLinux()}\n`);
    return { status: 1 };
  }
  process.on('SIGUSR1', () => {});
  return { args };
}

module.exports = { start, eachFlag, readingFlag, parseDuration, collectorFlagsUsage };

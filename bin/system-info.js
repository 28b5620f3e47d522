#!/usr/bin/env node
'use strict';

// A report of this machine from the add-on: every facet by default, or only
// those named. `--json` prints the records as JSON instead; `--watch` shows
// them live (bin/watch.js).

const { FACETS, render } = require('./report.js');

// Longest interval of the live view: the longest delay setTimeout keeps
// (2^31 - 1 ms); a longer one would fire at once.
const MAX_SECONDS = 2147483;

function usage() {
  const names = FACETS.map((f) => f.name).join(', ');
  return [
    'usage: system-info [--json] [facet ...]',
    '       system-info --watch [seconds] [--json]   (a live view, every second by default)',
    '       system-info serve [--listen HOST:PORT]   (a Prometheus exporter; serve --help)',
    '       system-info push --remote-write URL      (Prometheus remote-write; push --help)',
    `facets: ${names} (process takes a pid)`,
    '',
  ].join('\n');
}

// The largest pid asked for: process identifiers are 32-bit unsigned.
const MAX_PID = 2 ** 32 - 1;

function refuse(message) {
  process.stderr.write(`system-info: ${message}\n${usage()}`);
  return 2;
}

// Off Linux there is no report: one line saying why, not a stack trace.
function offLinux() {
  process.stderr.write(`system-info: ${require('../lib/loader/binary.js').notLinux()}\n`);
  return 1;
}

// A closed output (`| head -1`, `| true`) ends the report quietly: what was
// not read is not wanted. Any other failure to write is reported.
function endQuietlyOnClosedOutput() {
  process.stdout.on('error', (err) => {
    if (err.code === 'EPIPE') process.exit(0);
    process.stderr.write(`system-info: cannot write the report: ${err.message}\n`);
    process.exit(1);
  });
}

// `--watch [seconds] [--json]`: the word after --watch, unless it is --json,
// is the interval and must be a decimal number of seconds above 0.
function watchCommand(argv) {
  const at = argv.indexOf('--watch');
  const given = argv[at + 1] !== undefined && argv[at + 1] !== '--json' ? argv[at + 1] : undefined;
  const seconds = given === undefined ? 1 : /^(\d+\.?\d*|\.\d+)$/.test(given) ? Number(given) : NaN;
  if (!(seconds > 0 && seconds <= MAX_SECONDS)) {
    return refuse(`--watch takes a number of seconds above 0 and at most ${MAX_SECONDS}, not ${JSON.stringify(given)}`);
  }
  const unknown = argv.filter((a, i) => i !== at && a !== '--json' && !(given !== undefined && i === at + 1));
  if (unknown.length > 0) return refuse(`unknown ${unknown.join(', ')}`);
  require('./watch.js').watch({ seconds, json: argv.includes('--json') });
  return undefined;
}

function reportCommand(argv) {
  const json = argv.includes('--json');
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
  if (unknown.length > 0 || flags.length > 0) return refuse(`unknown ${[...unknown, ...flags].join(', ')}`);
  for (const [facet, word] of asked) {
    const pid = word === undefined ? undefined : Number(word);
    if (pid !== undefined && !(pid >= 1 && pid <= MAX_PID)) {
      return refuse(`${facet.name} takes a pid, a whole number from 1 to ${MAX_PID}, not ${word}`);
    }
  }
  const chosen = asked.size === 0 ? FACETS : FACETS.filter((f) => asked.has(f));
  if (process.platform !== 'linux') return offLinux();

  const addon = require('../index.js');
  endQuietlyOnClosedOutput();
  const records = chosen.map((f) => [f, f.read ? f.read(addon, asked.get(f)) : addon[f.exportName]()]);
  // As `ps -p` does, a pid that names no process is one line and status 1,
  // not a report of an "Unknown" process.
  const missing = records.find(([f, r]) => asked.get(f) !== undefined && f.absent?.(r));
  if (missing) {
    process.stderr.write(`system-info: no process has the pid ${asked.get(missing[0])}\n`);
    return 1;
  }
  if (json) {
    process.stdout.write(`${JSON.stringify(Object.fromEntries(records.map(([f, r]) => [f.name, r])), null, 2)}\n`);
  } else {
    process.stdout.write(render(records));
  }
  return 0;
}

function main(argv) {
  if (argv[0] === 'serve') return require('./serve.js').main(argv.slice(1));
  if (argv[0] === 'push') return require('./push.js').main(argv.slice(1));
  if (argv.includes('--help') || argv.includes('-h')) {
    process.stdout.write(usage());
    return 0;
  }
  if (argv.includes('--watch')) return process.platform === 'linux' ? watchCommand(argv) : offLinux();
  return reportCommand(argv);
}

process.exitCode = main(process.argv.slice(2));

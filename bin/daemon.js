'use strict';

// The start that the long-running commands (serve, push) share: the command
// line read, with status 2 and the usage when it is bad and 0 after --help;
// one line and status 1 off Linux, where there are no counters; and SIGUSR1
// taken from Node's inspector, which would otherwise open on 127.0.0.1:9229,
// from where any local user could run code as this process's user.

const { notLinux } = require('../lib/binary.js');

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

module.exports = { start };

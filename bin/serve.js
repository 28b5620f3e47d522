'use strict';

// `system-info serve`: a stand-alone exporter answering /metrics with the
// host's counters in the Prometheus text format. It listens on the loopback
// address unless another is asked for, on port 9101 by default: the node
// exporter's 9100 plus one, so the two can run side by side while a fleet
// moves over.

const http = require('node:http');

const { notLinux } = require('../lib/binary.js');
const prometheus = require('../lib/prometheus.js');

const DEFAULT_HOST = '127.0.0.1';
const DEFAULT_PORT = 9101;

// The node exporter's own flags for the exclusions, so a command line moves
// over unchanged; an empty value excludes nothing.
const EXCLUSION_FLAGS = {
  '--collector.filesystem.mount-points-exclude': 'mountPointsExclude',
  '--collector.filesystem.fs-types-exclude': 'fsTypesExclude',
  '--collector.diskstats.device-exclude': 'diskDevicesExclude',
  '--collector.netdev.device-exclude': 'netDevicesExclude',
  '--collector.netclass.ignored-devices': 'netClassDevicesExclude',
};

const USAGE =
  'usage: system-info serve [--listen HOST:PORT] [--no-process] [--collector.<name>.<exclusion>=REGEX ...]\n' +
  `  --listen HOST:PORT  where to listen (${DEFAULT_HOST}:${DEFAULT_PORT}; [::1]:PORT for IPv6)\n` +
  '  --no-process        leave out the process_* families of this exporter itself\n' +
  `  exclusions: ${Object.keys(EXCLUSION_FLAGS).join(', ')}\n`;

// "HOST:PORT", "[IPv6]:PORT", ":PORT" (loopback) or "PORT".
function parseListen(text) {
  const m = /^(?:\[([^\]]+)\]:|([^:[\]]*):)?(\d{1,5})$/.exec(text);
  if (!m) return null;
  const port = Number(m[3]);
  if (port > 65535) return null;
  return { host: m[1] ?? (m[2] || DEFAULT_HOST), port };
}

function parseArgs(argv) {
  const args = { host: DEFAULT_HOST, port: DEFAULT_PORT, options: {} };
  for (let i = 0; i < argv.length; i++) {
    const [flag, inline] = argv[i].startsWith('--') && argv[i].includes('=') ? [argv[i].slice(0, argv[i].indexOf('=')), argv[i].slice(argv[i].indexOf('=') + 1)] : [argv[i], undefined];
    const value = () => {
      if (inline !== undefined) return inline;
      if (i + 1 >= argv.length) throw new Error(`${flag} takes a value`);
      return argv[++i];
    };
    if (flag === '--help' || flag === '-h') return { help: true };
    if (flag === '--listen') {
      const text = value();
      const listen = parseListen(text);
      if (!listen) throw new Error(`--listen takes HOST:PORT, not "${text}"`);
      Object.assign(args, listen);
    } else if (flag === '--no-process') {
      args.options.process = false;
    } else if (flag in EXCLUSION_FLAGS) {
      const text = value();
      try {
        args.options[EXCLUSION_FLAGS[flag]] = text === '' ? null : new RegExp(text);
      } catch (err) {
        throw new Error(`${flag}: ${err.message}`);
      }
    } else {
      throw new Error(`unknown ${argv[i]}`);
    }
  }
  return args;
}

function hostPort(host, port) {
  return host.includes(':') ? `[${host}]:${port}` : `${host}:${port}`;
}

// Starts the exporter and returns undefined while it serves, or the exit
// code of a bad command line (2) or of --help (0). Prints one line where it
// listens, or one line why it cannot and sets exit code 1.
function main(argv) {
  let args;
  try {
    args = parseArgs(argv);
  } catch (err) {
    process.stderr.write(`system-info serve: ${err.message}\n${USAGE}`);
    return 2;
  }
  if (args.help) {
    process.stdout.write(USAGE);
    return 0;
  }
  // Off Linux there are no counters to serve: a server answering 500 to
  // every scrape would look alive to whoever watches it.
  if (process.platform !== 'linux') {
    process.stderr.write(`system-info serve: ${notLinux()}\n`);
    return 1;
  }
  // This process does nothing but answer scrapes: it reads on its own main
  // thread, one scrape at a time, without the hop to a worker and back. A
  // network file system that hangs holds a scrape up to its deadline once;
  // later scrapes answer "timeout" for it at once until it returns.
  const server = http.createServer(prometheus.handler({ ...args.options, synchronous: true }));
  server.keepAliveTimeout = 65_000;
  server.on('clientError', (err, socket) => socket.destroy());
  server.on('error', (err) => {
    const where = hostPort(args.host, args.port);
    const why =
      err.code === 'EADDRINUSE'
        ? `${where} is already in use`
        : err.code === 'EACCES'
          ? `not allowed to listen on ${where}`
          : err.code === 'EADDRNOTAVAIL' || err.code === 'ENOTFOUND'
            ? `${args.host} is not an address of this machine`
            : `cannot listen on ${where}: ${err.message}`;
    process.stderr.write(`system-info serve: ${why}\n`);
    process.exitCode = 1;
  });
  server.listen(args.port, args.host, () => {
    const { port } = server.address();
    process.stdout.write(`system-info serve: metrics at http://${hostPort(args.host, port)}/metrics\n`);
  });
  const stop = () => {
    server.close();
    server.closeAllConnections?.();
  };
  process.once('SIGTERM', stop);
  process.once('SIGINT', stop);
  return undefined;
}

module.exports = { main, parseListen };

'use strict';

// `system-info serve`: a stand-alone exporter answering /metrics with the
// host's counters in the Prometheus text format. It listens on the loopback
// address unless another is asked for, on port 9101 by default: the node
// exporter's 9100 plus one, so the two can run side by side while a fleet
// moves over.

const net = require('node:net');

const { start, eachFlag, readingFlag, collectorFlagsUsage } = require('./daemon.js');
const prometheus = require('../lib/exporters/prometheus/index.js');

const DEFAULT_HOST = '127.0.0.1';
const DEFAULT_PORT = 9101;
const DEFAULT_MAX_REQUESTS = 40;

const USAGE =
  'usage: system-info serve [--listen HOST:PORT] [--web.config.file FILE] [--web.max-requests N] [--no-process]\n' +
  '                         [--collector.filesystem.mount-timeout DURATION] [--collector.<name>.<exclusion>=REGEX ...]\n' +
  `  --listen HOST:PORT  where to listen (${DEFAULT_HOST}:${DEFAULT_PORT}; [::1]:PORT for IPv6); also --web.listen-address\n` +
  '  --web.config.file FILE  TLS and basic authentication, in the exporter toolkit\'s YAML\n' +
  `  --web.max-requests N    scrapes answered at once, beyond which 503 (${DEFAULT_MAX_REQUESTS}; 0 for no bound)\n` +
  '  --collector.filesystem.mount-timeout DURATION  how long a network file system may take to answer (1s)\n' +
  '  --no-process        leave out the process_* families of this exporter itself\n' +
  '  --path.rootfs DIR   read /proc, /sys and the rest under DIR (a host\'s root bound into a container)\n' +
  collectorFlagsUsage();

// "HOST:PORT", "[IPv6]:PORT", ":PORT" (loopback) or "PORT".
function parseListen(text) {
  const m = /^(?:\[([^\]]+)\]:|([^:[\]]*):)?(\d{1,5})$/.exec(text);
  if (!m) return null;
  const port = Number(m[3]);
  if (port > 65535) return null;
  return { host: m[1] ?? (m[2] || DEFAULT_HOST), port };
}

function parseArgs(argv) {
  const args = { host: DEFAULT_HOST, port: DEFAULT_PORT, options: {}, maxRequests: DEFAULT_MAX_REQUESTS, webConfig: undefined };
  const help = eachFlag(argv, (flag, value, argument) => {
    if (flag === '--listen' || flag === '--web.listen-address') {
      const text = value();
      const listen = parseListen(text);
      if (!listen) throw new Error(`${flag} takes HOST:PORT, not "${text}"`);
      Object.assign(args, listen);
    } else if (flag === '--web.config.file') {
      args.webConfig = value();
    } else if (flag === '--web.max-requests') {
      const text = value();
      if (!/^\d{1,9}$/.test(text)) throw new Error(`--web.max-requests takes a whole number, not "${text}"`);
      args.maxRequests = Number(text);
    } else if (!readingFlag(flag, value, args.options, argument)) {
      throw new Error(`unknown ${argument}`);
    }
  });
  return help ? { help: true } : args;
}

function hostPort(host, port) {
  return host.includes(':') ? `[${host}]:${port}` : `${host}:${port}`;
}

function isLoopback(host) {
  if (host === 'localhost') return true;
  if (net.isIPv4(host)) return host.startsWith('127.');
  return host === '::1' || /^::ffff:127\./i.test(host);
}

// Starts the exporter and returns undefined while it serves, or the exit
// code of a bad command line (2) or of --help (0). Prints one line where it
// listens, or one line why it cannot (a web configuration it cannot use
// included) and sets exit code 1.
function main(argv) {
  const { args, status } = start('serve', argv, parseArgs, USAGE);
  if (!args) return status;

  let web = { tls: null, users: null, headers: {}, warnings: [] };
  if (args.webConfig !== undefined) {
    try {
      web = require('../lib/serve/web-config.js').loadWebConfig(args.webConfig);
    } catch (err) {
      process.stderr.write(`system-info serve: ${err.message}\n`);
      return 1;
    }
  }
  for (const warning of web.warnings) process.stderr.write(`system-info serve: warning: ${args.webConfig}: ${warning}\n`);
  const where = hostPort(args.host, args.port);
  if (!isLoopback(args.host)) {
    if (!web.tls && !web.users) {
      process.stderr.write(`system-info serve: warning: listening on ${where} without TLS or authentication: anyone who reaches it reads this host's metrics (see --web.config.file)\n`);
    } else if (!web.tls) {
      process.stderr.write(`system-info serve: warning: listening on ${where} with basic authentication but without TLS: passwords cross the network in clear\n`);
    }
  }

  // This process does nothing but answer scrapes: it reads on its own main
  // thread, without the hop to a worker and back, one reading shared by the
  // requests that arrive meanwhile. A network file system that hangs holds a
  // reading up to its deadline once; later ones answer "timeout" for it at
  // once until it returns.
  const { createExporter } = require('../lib/serve/exporter.js');
  const exporter = createExporter(prometheus.scraper(args.options), {
    maxRequests: args.maxRequests,
    tls: web.tls,
    users: web.users,
    headers: web.headers,
  });
  const { server } = exporter;
  server.on('error', (err) => {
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
    process.stdout.write(`system-info serve: metrics at ${web.tls ? 'https' : 'http'}://${hostPort(args.host, port)}/metrics\n`);
  });
  // Ends after the answers under way; requests pipelined behind them are
  // not answered.
  process.once('SIGTERM', exporter.stop);
  process.once('SIGINT', exporter.stop);
  return undefined;
}

module.exports = { main, parseListen };

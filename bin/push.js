'use strict';

// `system-info push`: reads this host's counters every interval and sends
// the families `serve` would expose to a remote-write receiver (Prometheus
// with --web.enable-remote-write-receiver, VictoriaMetrics, Mimir, Thanos,
// Cortex), for hosts that nothing can scrape. Secrets come from files,
// never from the command line, where any local user can read them.

const { start, eachFlag, readingFlag, parseDuration, collectorFlagsUsage } = require('./daemon.js');

const USAGE =
  'usage: system-info push --remote-write URL [--interval SECONDS] [--label NAME=VALUE ...] [--config FILE]\n' +
  '                        [--username NAME --password-file FILE | --bearer-token-file FILE]\n' +
  '                        [--ca-file FILE] [--cert-file FILE --key-file FILE] [--insecure-skip-verify]\n' +
  '                        [--queue-seconds N] [--no-process] [--collect NAME ...] [--collector.<name>.<exclusion>=REGEX ...]\n' +
  '  --remote-write URL  the receiver (its /api/v1/write, say); or url: in the --config file\n' +
  '  --interval SECONDS  between readings (15)\n' +
  '  --label NAME=VALUE  a label on every series; instance is the host name unless given\n' +
  '  --config FILE       a remote_write entry of prometheus.yml: url, basic_auth, authorization,\n' +
  '                      tls_config, remote_timeout, queue_config; the flags override it\n' +
  '  --queue-seconds N   how many seconds of readings are kept while the receiver is away (600)\n' +
  '  --no-process        leave out the process_* families of this command itself\n' +
  '  --path.rootfs DIR   read /proc, /sys and the rest under DIR (a host\'s root bound into a container)\n' +
  '  --collect NAME      only this collector (repeatable), as serve\'s /metrics?collect[]=NAME\n' +
  collectorFlagsUsage() +
  '  --collector.filesystem.mount-timeout DURATION  how long a network file system may take to answer (1s)\n';

function parseArgs(argv) {
  const args = { options: {}, labels: {}, config: undefined };
  const tls = {};
  const help = eachFlag(argv, (flag, value, argument) => {
    const seconds = (text, whole) => {
      const n = /^(\d+\.?\d*|\.\d+)$/.test(text) ? Number(text) : NaN;
      if (!(n > 0 && n <= 2147483 && (!whole || Number.isInteger(n)))) throw new Error(`${flag} takes a ${whole ? 'whole ' : ''}number of seconds above 0, not "${text}"`);
      return n;
    };
    if (flag === '--remote-write') args.options.url = value();
    else if (flag === '--config') args.config = value();
    else if (flag === '--interval') args.options.interval = seconds(value(), false);
    else if (flag === '--queue-seconds') args.options.queueSeconds = seconds(value(), true);
    else if (flag === '--label') {
      const text = value();
      const at = text.indexOf('=');
      if (at <= 0) throw new Error(`--label takes NAME=VALUE, not "${text}"`);
      args.labels[text.slice(0, at)] = text.slice(at + 1);
    } else if (flag === '--username') args.username = value();
    else if (flag === '--password-file') args.passwordFile = value();
    else if (flag === '--bearer-token-file') args.bearerTokenFile = value();
    else if (flag === '--ca-file') tls.caFile = value();
    else if (flag === '--cert-file') tls.certFile = value();
    else if (flag === '--key-file') tls.keyFile = value();
    else if (flag === '--insecure-skip-verify') tls.insecureSkipVerify = true;
    else if (flag === '--password' || flag === '--bearer-token') {
      throw new Error(`${flag} would put a secret on the command line, where every local user can read it: use ${flag}-file`);
    } else if (flag === '--collect') {
      // The collectors to push, as serve's collect[]: checked at once.
      const name = value();
      require('../lib/exporters/prometheus/index.js').scraper({}).choose([name]);
      (args.options.collect ??= []).push(name);
    } else if (!readingFlag(flag, value, args.options, argument)) {
      throw new Error(`unknown ${argument}`);
    }
  });
  if (help) return { help: true };
  if ((args.username === undefined) !== (args.passwordFile === undefined)) throw new Error('--username and --password-file go together');
  if (args.username !== undefined && args.bearerTokenFile !== undefined) throw new Error('--username and --bearer-token-file exclude each other');
  if (Object.keys(tls).length > 0) args.tls = tls;
  return args;
}

// The options of push(): the configuration file's, then the flags'.
function optionsOf(args) {
  const fromFile = args.config === undefined ? {} : require('../lib/push/config.js').loadPushConfig(args.config, parseDuration);
  const o = { ...fromFile, ...args.options, synchronous: true };
  if (Object.keys(args.labels).length > 0) o.labels = args.labels;
  if (args.username !== undefined) {
    o.basicAuth = { username: args.username, passwordFile: args.passwordFile };
    delete o.authorization;
  }
  if (args.bearerTokenFile !== undefined) {
    o.authorization = { type: 'Bearer', credentialsFile: args.bearerTokenFile };
    delete o.basicAuth;
  }
  if (args.tls) o.tls = { ...fromFile.tls, ...args.tls };
  if (o.url === undefined) throw new Error('no receiver: give --remote-write URL, or url: in the --config file');
  return o;
}

// Starts pushing and returns undefined while it runs, or the exit code of
// a bad command line (2), of --help (0), or of options it cannot use (1).
function main(argv) {
  const { args, status } = start('push', argv, parseArgs, USAGE);
  if (!args) return status;
  let handle;
  try {
    const options = optionsOf(args);
    // A process that does nothing but push reads on its own thread.
    handle = require('../lib/exporters/prometheus/index.js').push(options);
  } catch (err) {
    process.stderr.write(`system-info push: ${err.message}\n`);
    return 1;
  }
  const labels = Object.entries(handle.labels).map(([k, v]) => `${k}="${v}"`).join(', ');
  process.stdout.write(`system-info push: pushing to ${handle.url} every ${args.options.interval ?? 15} s, labelled ${labels}\n`);
  // One last flush, then out; a second signal ends at once.
  const stop = (signal) => {
    process.once(signal, () => process.exit(1));
    handle.stop().then((s) => {
      process.stdout.write(`system-info push: stopped: ${s.sent} samples sent, ${s.failed} refused, ${s.dropped} dropped\n`);
    });
  };
  process.once('SIGTERM', () => stop('SIGTERM'));
  process.once('SIGINT', () => stop('SIGINT'));
  return undefined;
}

module.exports = { main, parseArgs, optionsOf };

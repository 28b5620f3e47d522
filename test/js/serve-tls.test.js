'use strict';

// `system-info serve --web.config.file`: TLS and basic authentication from
// the exporter toolkit's file, a file it cannot use refused before it
// listens, the warning for a network address without protection, and
// Debian's Prometheus scraping it over https with a password (and failing,
// with a 401, with the wrong one). Certificates are made here by openssl.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const https = require('node:https');
const { spawnSync, execFileSync } = require('node:child_process');

const bcrypt = require('bcryptjs');

const { prometheusBinaries, spawnServer, stopAllServers, waitForOutput, startPrometheus, stopPrometheus, waitForScrapes } = require('./exposition.js');
const { basicAuth } = require('../../lib/serve/basic-auth.js');

const CLI = path.join(__dirname, '..', '..', 'bin', 'system-info.js');
const openssl = spawnSync('openssl', ['version']).status === 0;
const noOpenssl = !openssl && 'the openssl command is not installed (.ci/run installs it)';

let dir;
let prometheus;
test.before(() => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'system-info-tls-'));
});
test.after(async () => {
  await stopPrometheus(prometheus);
  await stopAllServers();
  fs.rmSync(dir, { recursive: true, force: true });
});

// A CA, a server certificate for 127.0.0.1 and localhost, and a client
// certificate, all signed by the CA, in `dir`.
function makeCertificates() {
  const run = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  const key = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  run('req', '-x509', ...key, '-keyout', 'ca.key', '-out', 'ca.crt', '-days', '2', '-subj', '/CN=system-info test CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign');
  fs.writeFileSync(path.join(dir, 'server.ext'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n');
  fs.writeFileSync(path.join(dir, 'client.ext'), 'extendedKeyUsage=clientAuth\n');
  for (const who of ['server', 'client']) {
    run('req', ...key, '-keyout', `${who}.key`, '-out', `${who}.csr`, '-subj', `/CN=${who}`);
    run('x509', '-req', '-in', `${who}.csr`, '-CA', 'ca.crt', '-CAkey', 'ca.key', '-CAcreateserial', '-out', `${who}.crt`, '-days', '2', '-extfile', `${who}.ext`);
  }
  return Object.fromEntries(['ca.crt', 'server.crt', 'server.key', 'client.crt', 'client.key'].map((f) => [f, fs.readFileSync(path.join(dir, f))]));
}

// htpasswd writes $2y$; bcryptjs $2b$: both are read.
const HASH = bcrypt.hashSync('s3cret', 5).replace(/^\$2b\$/, '$2y$');

function writeConfig(name, text) {
  const file = path.join(dir, name);
  fs.writeFileSync(file, text);
  return file;
}

async function startWith(config, listen = '127.0.0.1:0') {
  const child = spawnServer(process.execPath, [CLI, 'serve', '--listen', listen, '--web.config.file', config]);
  const [, scheme, port] = await waitForOutput(child, /metrics at (https?):\/\/127\.0\.0\.1:(\d+)\/metrics/);
  return { child, scheme, port: Number(port) };
}

function get(port, urlPath, options = {}) {
  return new Promise((resolve, reject) => {
    const req = https.get({ host: '127.0.0.1', port, path: urlPath, agent: false, timeout: 10_000, ...options }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (d) => (body += d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }));
    });
    req.on('timeout', () => req.destroy(new Error('timed out')));
    req.on('error', reject);
  });
}

const basic = (user, password) => ({ Authorization: `Basic ${Buffer.from(`${user}:${password}`).toString('base64')}` });

test('a web configuration it cannot use is one line and exit 1, before listening', { skip: noOpenssl }, () => {
  makeCertificates();
  const cases = [
    ['tls_server_config: [cert_file', /is not valid YAML/],
    ['tls_server_config:\n  cert_file: missing.crt\n  key_file: server.key\n', /cannot read cert_file .*missing\.crt: no such file/],
    ['tls_server_config:\n  cert_file: server.crt\n', /needs key_file/],
    ['tls_server_config:\n  cert_file: server.crt\n  key_file: client.key\n', /tls_server_config: server\.crt, client\.key: .*/],
    ['tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n  client_auth_type: Sometimes\n', /client_auth_type "Sometimes" is none of/],
    ['tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n  client_auth_type: RequireAndVerifyClientCert\n', /needs client_ca_file/],
    ['tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n  min_version: TLS14\n', /min_version "TLS14" is none of/],
    ['basic_auth_users:\n  alice: plaintext\n', /basic_auth_users\.alice: not a bcrypt hash/],
    ['basic_auth_users:\n  alice: "$1$abc$def"\n', /basic_auth_users\.alice: not a bcrypt hash/],
    ['tls_config:\n  cert_file: server.crt\n', /unknown key tls_config/],
    ['http_server_config:\n  headers:\n    X-Powered-By: me\n', /X-Powered-By is none of/],
  ];
  cases.push([null, /cannot read .*absent\.yml: no such file/]);
  for (const [text, message] of cases) {
    const file = text === null ? path.join(dir, 'absent.yml') : writeConfig('bad.yml', text);
    const run = spawnSync(process.execPath, [CLI, 'serve', '--listen', '127.0.0.1:0', '--web.config.file', file], { encoding: 'utf8', timeout: 20_000 });
    assert.equal(run.status, 1, `${text}: ${run.stderr}`);
    assert.equal(run.stdout, '', text);
    const lines = run.stderr.split('\n').filter(Boolean);
    assert.equal(lines.length, 1, `${text}: ${run.stderr}`);
    assert.match(lines[0], /^system-info serve: /);
    assert.match(lines[0], message, text);
  }
});

test('https with basic authentication: the right password is answered, any other 401', { skip: noOpenssl, timeout: 60_000 }, async () => {
  const certs = makeCertificates();
  const config = writeConfig(
    'web.yml',
    `tls_server_config:\n  cert_file: server.crt\n  key_file: ${path.join(dir, 'server.key')}\n` +
      `http_server_config:\n  headers:\n    X-Frame-Options: deny\nbasic_auth_users:\n  prometheus: "${HASH}"\n`,
  );
  const { scheme, port } = await startWith(config);
  assert.equal(scheme, 'https');
  const ca = certs['ca.crt'];
  const ok = await get(port, '/metrics', { ca, headers: basic('prometheus', 's3cret') });
  assert.equal(ok.status, 200);
  assert.match(ok.body, /^node_boot_time_seconds \d/m);
  assert.equal(ok.headers['x-frame-options'], 'deny');
  // Twice more: the remembered verification answers as the first did.
  for (let i = 0; i < 2; i++) assert.equal((await get(port, '/metrics', { ca, headers: basic('prometheus', 's3cret') })).status, 200);
  const refused = [
    ['/metrics', basic('prometheus', 'wrong')],
    ['/metrics', basic('nobody', 's3cret')],
    ['/metrics', basic('prometheus', '')],
    ['/metrics', { Authorization: 'Bearer s3cret' }],
    ['/metrics', {}],
    ['/', {}],
  ];
  for (const [urlPath, headers] of refused) {
    const res = await get(port, urlPath, { ca, headers });
    assert.equal(res.status, 401, JSON.stringify(headers));
    assert.equal(res.headers['www-authenticate'], 'Basic');
    assert.doesNotMatch(res.body, /node_/);
  }
  // A client that does not trust the CA, and one that speaks plain HTTP.
  await assert.rejects(get(port, '/metrics', { headers: basic('prometheus', 's3cret') }), /self-signed|unable to verify|certificate/i);
  const plain = await fetch(`http://127.0.0.1:${port}/metrics`, { signal: AbortSignal.timeout(10_000) }).then((r) => r.status, (err) => err);
  assert.notEqual(plain, 200);
});

test('client certificates as client_auth_type asks', { skip: noOpenssl, timeout: 60_000 }, async () => {
  const certs = makeCertificates();
  const withCert = { ca: certs['ca.crt'], cert: certs['client.crt'], key: certs['client.key'] };
  const noCert = { ca: certs['ca.crt'] };
  // A certificate the CA did not sign: the server's own, offered as a client's.
  const foreign = execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-keyout', '-', '-out', '-', '-days', '1', '-subj', '/CN=stranger'], { cwd: dir, stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  const strange = { ca: certs['ca.crt'], cert: foreign, key: foreign };
  const cases = [
    // type, [no certificate, the CA's, a stranger's]: answered or not
    ['RequireAndVerifyClientCert', [false, true, false]],
    ['VerifyClientCertIfGiven', [true, true, false]],
    ['RequireAnyClientCert', [false, true, true]],
    ['NoClientCert', [true, true, true]],
  ];
  for (const [type, expected] of cases) {
    const ca = type === 'NoClientCert' ? '' : '  client_ca_file: ca.crt\n';
    const config = writeConfig(`${type}.yml`, `tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\n  client_auth_type: ${type}\n${ca}`);
    const { child, port } = await startWith(config);
    const got = [];
    for (const options of [noCert, withCert, strange]) {
      got.push(await get(port, '/metrics', options).then((r) => r.status === 200, () => false));
    }
    assert.deepEqual(got, expected, type);
    process.kill(child.pid, 'SIGTERM');
    await child.exited;
  }
});

test('an unknown user is checked against a configured hash and refused, and a success is remembered', async () => {
  const users = new Map([['alice', HASH]]);
  const check = basicAuth(users);
  const original = bcrypt.compare;
  const compared = [];
  bcrypt.compare = (password, hash) => {
    compared.push(hash);
    return original(password, hash);
  };
  try {
    const header = (user, password) => `Basic ${Buffer.from(`${user}:${password}`).toString('base64')}`;
    assert.equal(await check(header('mallory', 's3cret')), false); // alice's password, another name
    assert.deepEqual(compared, [HASH]);
    assert.equal(await check(header('alice', 'nope')), false);
    assert.equal(await check(header('alice', 's3cret')), true);
    assert.equal(await check(header('alice', 's3cret')), true);
    assert.equal(await check(header('alice', 'nope')), false);
    assert.equal(compared.length, 4, 'the second success is remembered, failures are not');
    for (const bad of [undefined, '', 'Basic', 'Basic !!!', `Basic ${Buffer.from('alice').toString('base64')}`]) {
      assert.equal(await check(bad), false, String(bad));
    }
  } finally {
    bcrypt.compare = original;
  }
});

test('a network address without TLS or authentication is one warning line', async () => {
  // 192.0.2.1 (TEST-NET-1) is no address of this machine: serve warns,
  // then cannot listen, and nothing is ever exposed.
  const users = writeConfig('users.yml', `basic_auth_users:\n  alice: "${HASH}"\n`);
  const cases = [
    [[], /warning: listening on 192\.0\.2\.1:9101 without TLS or authentication/],
    [['--web.config.file', users], /warning: listening on 192\.0\.2\.1:9101 with basic authentication but without TLS/],
  ];
  for (const [args, warning] of cases) {
    const run = spawnSync(process.execPath, [CLI, 'serve', '--listen', '192.0.2.1:9101', ...args], { encoding: 'utf8', timeout: 20_000 });
    const lines = run.stderr.split('\n').filter(Boolean);
    assert.equal(lines.length, 2, run.stderr);
    assert.match(lines[0], warning);
    assert.match(lines[1], /192\.0\.2\.1 is not an address of this machine/);
    assert.equal(run.status, 1);
  }
  // On loopback, no warning (on a port taken, so that it ends at once).
  const taken = require('node:net').createServer();
  await new Promise((resolve) => taken.listen(0, '127.0.0.1', resolve));
  try {
    const run = spawnSync(process.execPath, [CLI, 'serve', '--listen', `127.0.0.1:${taken.address().port}`, '--web.config.file', users], { encoding: 'utf8', timeout: 20_000 });
    assert.equal(run.stderr, `system-info serve: 127.0.0.1:${taken.address().port} is already in use\n`);
  } finally {
    taken.close();
  }
});

const binaries = prometheusBinaries();
test(
  "Debian's Prometheus scrapes serve over https with basic_auth, and a wrong password is a 401",
  { skip: noOpenssl || (!binaries && "Debian's prometheus is not unpacked (.ci/run does it)"), timeout: 90_000 },
  async () => {
    makeCertificates();
    const config = writeConfig('prometheus-web.yml', `tls_server_config:\n  cert_file: server.crt\n  key_file: server.key\nbasic_auth_users:\n  prometheus: "${HASH}"\n`);
    const { port } = await startWith(config);
    const job = (password) => ({
      target: `127.0.0.1:${port}`,
      scheme: 'https',
      tls_config: { ca_file: path.join(dir, 'ca.crt') },
      basic_auth: { username: 'prometheus', password },
    });
    prometheus = await startPrometheus(binaries, { good: job('s3cret'), bad: job('guess') });
    const up = await waitForScrapes(prometheus, ['good'], 3);
    assert.ok(up.good >= 3, JSON.stringify(up));
    const targets = (await (await fetch(`http://127.0.0.1:${prometheus.port}/api/v1/targets`)).json()).data.activeTargets;
    const of = (name) => targets.find((t) => t.labels.job === name);
    assert.equal(of('good').health, 'up');
    assert.equal(of('good').lastError, '');
    assert.equal(of('bad').health, 'down');
    assert.match(of('bad').lastError, /401/);
    // Scraped as OpenMetrics: Prometheus files a counter's metadata under
    // its family name, without _total, only from that format.
    const url = new URL(`http://127.0.0.1:${prometheus.port}/api/v1/targets/metadata`);
    url.searchParams.set('match_target', '{job="good"}');
    url.searchParams.set('metric', 'node_context_switches');
    const metadata = (await (await fetch(url)).json()).data;
    assert.equal(metadata.length, 1, JSON.stringify(metadata));
    assert.equal(metadata[0].type, 'counter');
    const value = await prometheus.query('node_context_switches_total{job="good"}');
    assert.ok(Number(value[0].value[1]) > 0);
  },
);

'use strict';

// The web configuration file of the Prometheus exporter toolkit, as the
// node exporter reads it with --web.config.file, so that a fleet's existing
// file works unchanged:
//
//   tls_server_config:
//     cert_file: server.crt          # relative to the file's folder
//     key_file: server.key
//     client_auth_type: RequireAndVerifyClientCert   # NoClientCert by default
//     client_ca_file: clients-ca.crt
//     min_version: TLS12             # TLS10 .. TLS13; TLS12 by default
//     max_version: TLS13
//   http_server_config:
//     headers: { Strict-Transport-Security: max-age=31536000 }
//   basic_auth_users:
//     prometheus: $2y$10$...         # bcrypt hashes only
//
// loadWebConfig() gives the TLS server options, the users and the extra
// response headers, or throws an Error of one line naming the problem.

const fs = require('node:fs');
const path = require('node:path');
const tls = require('node:tls');

const VERSIONS = { TLS10: 'TLSv1', TLS11: 'TLSv1.1', TLS12: 'TLSv1.2', TLS13: 'TLSv1.3' };
const VERSION_ORDER = Object.keys(VERSIONS);

const CLIENT_AUTH = ['NoClientCert', 'RequestClientCert', 'RequireAnyClientCert', 'VerifyClientCertIfGiven', 'RequireAndVerifyClientCert'];

// The toolkit's keys that this server takes as written but cannot apply:
// Go's cipher and curve names and its HTTP/2 switch. A file that sets them
// still loads, with a warning, and OpenSSL's defaults apply.
const IGNORED_TLS = ['cipher_suites', 'curve_preferences', 'prefer_server_cipher_suites'];
const TLS_KEYS = ['cert_file', 'key_file', 'client_auth_type', 'client_ca_file', 'min_version', 'max_version', ...IGNORED_TLS];

// The response headers the toolkit lets a file set.
const HEADERS = ['Content-Security-Policy', 'X-Frame-Options', 'X-Content-Type-Options', 'X-XSS-Protection', 'Strict-Transport-Security'];

// $2a$, $2b$, $2x$ or $2y$, a two-digit cost, then 22 characters of salt and
// 31 of hash in bcrypt's base64.
const BCRYPT = /^\$2[abxy]\$(\d\d)\$[./A-Za-z0-9]{53}$/;

function isMapping(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function onlyKeys(value, where, keys) {
  if (!isMapping(value)) throw new Error(`${where} must be a mapping`);
  for (const key of Object.keys(value)) {
    if (!keys.includes(key)) throw new Error(`unknown key ${where === 'the file' ? key : `${where}.${key}`}`);
  }
}

function text(value, where) {
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'string') throw new Error(`${where} must be a string`);
  return value === '' ? undefined : value;
}

function readPem(dir, file, where) {
  const full = path.resolve(dir, file);
  try {
    return fs.readFileSync(full);
  } catch (err) {
    throw new Error(`cannot read ${where} ${full}: ${err.code === 'ENOENT' ? 'no such file' : err.message}`);
  }
}

function tlsOptions(c, dir, warnings) {
  onlyKeys(c, 'tls_server_config', TLS_KEYS);
  for (const key of IGNORED_TLS) {
    if (c[key] !== undefined && c[key] !== null) warnings.push(`tls_server_config.${key} is not supported here and is ignored: OpenSSL's defaults apply`);
  }
  const certFile = text(c.cert_file, 'tls_server_config.cert_file');
  const keyFile = text(c.key_file, 'tls_server_config.key_file');
  const clientAuth = text(c.client_auth_type, 'tls_server_config.client_auth_type') ?? 'NoClientCert';
  const caFile = text(c.client_ca_file, 'tls_server_config.client_ca_file');
  // The toolkit serves plain HTTP for a section that names nothing.
  if (!certFile && !keyFile && !caFile && c.client_auth_type === undefined) return null;
  if (!certFile) throw new Error('tls_server_config needs cert_file');
  if (!keyFile) throw new Error('tls_server_config needs key_file');
  if (!CLIENT_AUTH.includes(clientAuth)) {
    throw new Error(`tls_server_config.client_auth_type "${clientAuth}" is none of ${CLIENT_AUTH.join(', ')}`);
  }
  if (caFile && clientAuth === 'NoClientCert') throw new Error('tls_server_config.client_ca_file is given but client_auth_type is NoClientCert');
  const verifies = clientAuth.startsWith('Verify') || clientAuth === 'RequireAndVerifyClientCert';
  if (verifies && !caFile) throw new Error(`tls_server_config.client_auth_type ${clientAuth} needs client_ca_file`);
  const version = (key, fallback) => {
    const v = text(c[key], `tls_server_config.${key}`) ?? fallback;
    if (!(v in VERSIONS)) throw new Error(`tls_server_config.${key} "${v}" is none of ${VERSION_ORDER.join(', ')}`);
    return v;
  };
  const min = version('min_version', 'TLS12');
  const max = version('max_version', 'TLS13');
  if (VERSION_ORDER.indexOf(min) > VERSION_ORDER.indexOf(max)) throw new Error(`tls_server_config.min_version ${min} is above max_version ${max}`);

  const options = {
    cert: readPem(dir, certFile, 'cert_file'),
    key: readPem(dir, keyFile, 'key_file'),
    minVersion: VERSIONS[min],
    maxVersion: VERSIONS[max],
    requestCert: clientAuth !== 'NoClientCert',
    rejectUnauthorized: clientAuth === 'RequireAndVerifyClientCert',
  };
  if (caFile) options.ca = readPem(dir, caFile, 'client_ca_file');
  // A certificate that is not PEM, or a key that is not the certificate's,
  // is found now rather than at the first handshake.
  try {
    tls.createSecureContext(options);
  } catch (err) {
    throw new Error(`tls_server_config: ${certFile}, ${keyFile}${caFile ? `, ${caFile}` : ''}: ${err.message}`);
  }
  return { options, clientAuth };
}

function users(value) {
  if (!isMapping(value)) throw new Error('basic_auth_users must be a mapping of user names to bcrypt hashes');
  const map = new Map();
  for (const [user, hash] of Object.entries(value)) {
    if (typeof hash !== 'string' || !BCRYPT.test(hash)) throw new Error(`basic_auth_users.${user}: not a bcrypt hash`);
    map.set(user, hash);
  }
  return map.size === 0 ? null : map;
}

function headers(value) {
  onlyKeys(value, 'http_server_config', ['headers', 'http2']);
  const out = {};
  if (value.headers === undefined || value.headers === null) return out;
  if (!isMapping(value.headers)) throw new Error('http_server_config.headers must be a mapping');
  for (const [name, v] of Object.entries(value.headers)) {
    const known = HEADERS.find((h) => h.toLowerCase() === name.toLowerCase());
    if (!known) throw new Error(`http_server_config.headers: ${name} is none of ${HEADERS.join(', ')}`);
    if (typeof v !== 'string' || /[\r\n]/.test(v)) throw new Error(`http_server_config.headers.${name} must be a string of one line`);
    out[known] = v;
  }
  return out;
}

// { tls: { options, clientAuth } | null, users: Map | null, headers, warnings }
function loadWebConfig(file) {
  const { parse } = require('yaml');
  let source;
  try {
    source = fs.readFileSync(file, 'utf8');
  } catch (err) {
    throw new Error(`cannot read ${file}: ${err.code === 'ENOENT' ? 'no such file' : err.message}`);
  }
  let doc;
  try {
    doc = parse(source);
  } catch (err) {
    throw new Error(`${file} is not valid YAML: ${err.message.split('\n')[0]}`);
  }
  try {
    if (doc === null || doc === undefined) doc = {};
    onlyKeys(doc, 'the file', ['tls_server_config', 'http_server_config', 'basic_auth_users']);
    const warnings = [];
    const config = {
      tls: doc.tls_server_config ? tlsOptions(doc.tls_server_config, path.dirname(path.resolve(file)), warnings) : null,
      users: doc.basic_auth_users ? users(doc.basic_auth_users) : null,
      headers: doc.http_server_config ? headers(doc.http_server_config) : {},
      warnings,
    };
    return config;
  } catch (err) {
    throw new Error(`${file}: ${err.message}`);
  }
}

module.exports = { loadWebConfig, BCRYPT };

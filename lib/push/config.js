'use strict';

// The configuration file of `system-info push --config FILE`: one entry of
// Prometheus' remote_write list, under its keys, so that an entry of a
// fleet's prometheus.yml can be copied as it is (a file holding
// `remote_write:` with that one entry works too):
//
//   url: https://metrics.example.com/api/v1/write
//   remote_timeout: 30s
//   basic_auth: { username: host-a, password_file: /etc/system-info/password }
//   authorization: { type: Bearer, credentials_file: /etc/system-info/token }
//   tls_config: { ca_file: ca.crt, cert_file: client.crt, key_file: client.key,
//                 server_name: metrics.example.com, insecure_skip_verify: false }
//   queue_config: { min_backoff: 30ms, max_backoff: 5s }
//
// Files are relative to the configuration file's folder. loadPushConfig()
// gives push() options, or throws an Error of one line naming the problem.

const fs = require('node:fs');
const path = require('node:path');

const KEYS = {
  '': ['url', 'remote_timeout', 'basic_auth', 'authorization', 'bearer_token_file', 'tls_config', 'queue_config', 'name'],
  basic_auth: ['username', 'password', 'password_file'],
  authorization: ['type', 'credentials', 'credentials_file'],
  tls_config: ['ca_file', 'cert_file', 'key_file', 'server_name', 'insecure_skip_verify'],
  queue_config: ['min_backoff', 'max_backoff', 'max_seconds'],
};

function checkKeys(object, where) {
  if (object === null || typeof object !== 'object' || Array.isArray(object)) throw new Error(`${where || 'the file'} must be a mapping`);
  for (const key of Object.keys(object)) {
    if (!KEYS[where].includes(key)) throw new Error(`unknown key ${where ? `${where}.` : ''}${key} (known: ${KEYS[where].join(', ')})`);
  }
}

function loadPushConfig(file, parseDuration) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (err) {
    throw new Error(`cannot read ${file}: ${err.message}`);
  }
  let doc;
  try {
    doc = require('yaml').parse(text) ?? {};
  } catch (err) {
    throw new Error(`${file}: ${err.message.split('\n')[0]}`);
  }
  const fail = (message) => {
    throw new Error(`${file}: ${message}`);
  };
  if (doc && typeof doc === 'object' && 'remote_write' in doc) {
    if (!Array.isArray(doc.remote_write) || doc.remote_write.length !== 1) fail('remote_write must hold exactly one entry');
    doc = doc.remote_write[0];
  }
  const relative = (f) => path.resolve(path.dirname(file), String(f));
  const duration = (text, key) => {
    const ms = typeof text === 'string' ? parseDuration(text) : null;
    if (ms === null || ms <= 0) fail(`${key} takes a duration such as 30s or 500ms, not ${JSON.stringify(text)}`);
    return ms;
  };
  try {
    checkKeys(doc, '');
    for (const key of Object.keys(KEYS).filter((k) => k !== '' && doc[k] !== undefined)) checkKeys(doc[key], key);
  } catch (err) {
    fail(err.message);
  }
  const o = {};
  if (doc.url !== undefined) o.url = String(doc.url);
  if (doc.remote_timeout !== undefined) o.timeout = duration(doc.remote_timeout, 'remote_timeout');
  const auths = ['basic_auth', 'authorization', 'bearer_token_file'].filter((k) => doc[k] !== undefined);
  if (auths.length > 1) fail(`at most one of ${auths.join(', ')} may be set`);
  if (doc.basic_auth) {
    const b = doc.basic_auth;
    if (typeof b.username !== 'string') fail('basic_auth.username must be a string');
    if ((b.password === undefined) === (b.password_file === undefined)) fail('basic_auth takes one of password and password_file');
    o.basicAuth = { username: b.username, password: b.password, passwordFile: b.password_file === undefined ? undefined : relative(b.password_file) };
  }
  if (doc.authorization) {
    const a = doc.authorization;
    if ((a.credentials === undefined) === (a.credentials_file === undefined)) fail('authorization takes one of credentials and credentials_file');
    o.authorization = { type: a.type ?? 'Bearer', credentials: a.credentials, credentialsFile: a.credentials_file === undefined ? undefined : relative(a.credentials_file) };
  }
  if (doc.bearer_token_file !== undefined) o.authorization = { type: 'Bearer', credentialsFile: relative(doc.bearer_token_file) };
  if (doc.tls_config) {
    const t = doc.tls_config;
    o.tls = {
      caFile: t.ca_file === undefined ? undefined : relative(t.ca_file),
      certFile: t.cert_file === undefined ? undefined : relative(t.cert_file),
      keyFile: t.key_file === undefined ? undefined : relative(t.key_file),
      serverName: t.server_name,
      insecureSkipVerify: t.insecure_skip_verify === true,
    };
    if ((o.tls.certFile === undefined) !== (o.tls.keyFile === undefined)) fail('tls_config takes cert_file and key_file together');
    for (const f of [o.tls.caFile, o.tls.certFile, o.tls.keyFile].filter(Boolean)) {
      try {
        fs.accessSync(f, fs.constants.R_OK);
      } catch (err) {
        fail(`cannot read ${f}: ${err.message}`);
      }
    }
  }
  if (doc.queue_config) {
    const q = doc.queue_config;
    if (q.min_backoff !== undefined) o.minBackoff = duration(q.min_backoff, 'queue_config.min_backoff');
    if (q.max_backoff !== undefined) o.maxBackoff = duration(q.max_backoff, 'queue_config.max_backoff');
    if (q.max_seconds !== undefined) {
      if (!(Number.isInteger(q.max_seconds) && q.max_seconds > 0)) fail('queue_config.max_seconds takes a whole number of seconds above 0');
      o.queueSeconds = q.max_seconds;
    }
  }
  return o;
}

module.exports = { loadPushConfig };

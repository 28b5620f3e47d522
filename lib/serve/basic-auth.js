'use strict';

// HTTP basic authentication against the web configuration's bcrypt hashes.
// A user name that is not configured is checked against a configured hash
// all the same (and refused whatever the password), so an answer takes as
// long whether the user exists or not. A verification that succeeded is
// remembered, keyed by an HMAC of user, hash and password under a key made
// at start, so that a scraper's every scrape does not pay bcrypt's cost
// (tens of milliseconds by design); failures are never remembered.

const crypto = require('node:crypto');

const REMEMBERED = 256;

function basicAuth(users) {
  const bcrypt = require('bcryptjs');
  // The costliest configured hash stands in for unknown users.
  let stand = null;
  for (const hash of users.values()) if (stand === null || hash.slice(4, 6) > stand.slice(4, 6)) stand = hash;
  const secret = crypto.randomBytes(32);
  const verified = new Set();

  // Resolves true when the Authorization header names a user and its
  // password; never rejects.
  return async function check(authorization) {
    const m = /^Basic +([A-Za-z0-9+/=]+) *$/i.exec(authorization ?? '');
    if (!m) return false;
    const decoded = Buffer.from(m[1], 'base64').toString('utf8');
    const colon = decoded.indexOf(':');
    if (colon < 0) return false;
    const user = decoded.slice(0, colon);
    const password = decoded.slice(colon + 1);
    const hash = users.get(user);
    const key = crypto.createHmac('sha256', secret).update(`${user}\0${hash ?? stand}\0${password}`).digest('base64');
    if (hash !== undefined && verified.has(key)) return true;
    let ok;
    try {
      ok = await bcrypt.compare(password, hash ?? stand);
    } catch {
      ok = false;
    }
    if (hash === undefined || !ok) return false;
    if (verified.size >= REMEMBERED) verified.delete(verified.values().next().value);
    verified.add(key);
    return true;
  };
}

module.exports = { basicAuth };

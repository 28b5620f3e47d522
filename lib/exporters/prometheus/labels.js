'use strict';

// Label sets: the text of a sample's labels (`{device="sda"}`) and the
// object prom-client takes, built once and reused by every family that
// carries them.

const ESCAPED = /[\\"\n]/g;
const ESCAPES = { '\\': '\\\\', '"': '\\"', '\n': '\\n' };
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;
const LONE_SURROGATES = new RegExp(LONE_SURROGATE.source, 'g');

// A label value as the format writes it: backslash, double quote and line
// feed escaped, and a lone surrogate (a name that was not valid UTF-8) made
// U+FFFD, so that the UTF-8 of the body is valid and no value breaks a line.
function labelValue(value) {
  let s = String(value);
  if (typeof s.isWellFormed === 'function' ? !s.isWellFormed() : LONE_SURROGATE.test(s)) {
    s = s.replace(LONE_SURROGATES, '\uFFFD');
  }
  ESCAPED.lastIndex = 0;
  return ESCAPED.test(s) ? s.replace(ESCAPED, (c) => ESCAPES[c]) : s;
}

// A label set from pairs [name, value, name, value, ...]; a pair whose value
// is undefined is left out.
function labelSet(pairs) {
  const obj = {};
  let text = '';
  for (let i = 0; i < pairs.length; i += 2) {
    if (pairs[i + 1] === undefined) continue;
    obj[pairs[i]] = String(pairs[i + 1]);
    text += `${text === '' ? '{' : ','}${pairs[i]}="${labelValue(pairs[i + 1])}"`;
  }
  return { text: text === '' ? '' : `${text}}`, obj };
}

const NO_LABELS = labelSet([]);

const COLLECTOR_LABELS = new Map();
function collectorLabels(name) {
  let set = COLLECTOR_LABELS.get(name);
  if (set === undefined) COLLECTOR_LABELS.set(name, (set = labelSet(['collector', name])));
  return set;
}

// The label sets of devices, mounts and interfaces, kept from one scrape to
// the next: the names rarely change, so their escaped text is built once.
// A set not used in the last two scrapes is forgotten (interfaces come and
// go), so the cache stays the size of the host.
const labelCache = { current: new Map(), previous: new Map() };

function rotateLabelCache() {
  labelCache.previous = labelCache.current;
  labelCache.current = new Map();
}

// The key of a list of pairs: a value left out (undefined) differs from "".
function keyOf(pairs) {
  let key = '';
  for (let i = 0; i < pairs.length; i++) key += pairs[i] === undefined ? '\u0001\0' : `${pairs[i]}\0`;
  return key;
}

function cachedLabels(key, pairs) {
  let set = labelCache.current.get(key);
  if (set === undefined) {
    set = labelCache.previous.get(key) ?? labelSet(pairs());
    labelCache.current.set(key, set);
  }
  return set;
}

// The label set of `pairs`, through the cache.
function labels(pairs) {
  return cachedLabels(keyOf(pairs), () => pairs);
}

// Entries whose label set has been seen already are dropped: two series of
// the same labels would fail the whole scrape. [kept entries, their sets].
function distinct(entries, pairsOf) {
  const seen = new Set();
  const kept = [];
  const sets = [];
  for (const e of entries) {
    const set = labels(pairsOf(e));
    if (seen.has(set.text)) continue;
    seen.add(set.text);
    kept.push(e);
    sets.push(set);
  }
  return [kept, sets];
}

module.exports = { labelValue, labelSet, NO_LABELS, collectorLabels, rotateLabelCache, labels, distinct };

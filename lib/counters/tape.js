'use strict';

// The counters record crosses from the native module as a tape: every
// number of the record in one Float64Array and every text in one Array, in
// the order of the record's fields, beside a layout (JSON, made from the
// same field lists) that says what each position holds. The record is built
// here, where V8 makes objects far faster than property by property through
// Node-API; the tape is also what a worker of the promise form posts back,
// a typed array and a short list being much cheaper to clone than the
// record's 100-odd objects.
//
// Layout types: "number", "boolean" (1 or 0), "string", "entries" (a count,
// then a text and a number each: the memory group under the kernel's
// names), {"list": T} (a count, then each T), {"record": [[name, T], ...]},
// and {"optional": T}: for a number or boolean NaN when absent, for a text
// null, for any other T a flag (1 present, 0 absent) before it. An absent
// optional field is left off its object; an absent optional value that is
// not a field is null.

const native = require('../loader/binary.js').load('system_info_counters');

// The tape being read: its numbers, its texts and the next position of each.
let n = null;
let s = null;
let i = 0;
let j = 0;

const LEAVES = {
  number: () => n[i++],
  boolean: () => n[i++] === 1,
  string: () => s[j++],
  entries: () => {
    const count = n[i++];
    const o = {};
    for (let k = 0; k < count; k++) {
      const name = s[j++];
      // Defined, not assigned, should a name ever be one with a setter.
      if (name === '__proto__') Object.defineProperty(o, name, { value: n[i++], writable: true, enumerable: true, configurable: true });
      else o[name] = n[i++];
    }
    return o;
  },
};

// A function reading one value of `type` off the tape.
function reader(type) {
  if (typeof type === 'string') {
    if (!Object.hasOwn(LEAVES, type)) throw new Error(`counters layout: unknown type ${type}`);
    return LEAVES[type];
  }
  if (type.list !== undefined) {
    const element = reader(type.list);
    return () => {
      const count = n[i++];
      const list = [];
      for (let k = 0; k < count; k++) list.push(element());
      return list;
    };
  }
  if (type.record !== undefined) {
    const fields = type.record.map(([name, t]) => field(name, t));
    return () => {
      const o = {};
      for (let k = 0; k < fields.length; k++) fields[k](o);
      return o;
    };
  }
  if (type.optional !== undefined) {
    const inner = type.optional;
    if (inner === 'number') {
      return () => {
        const v = n[i++];
        return v === v ? v : null;
      };
    }
    if (inner === 'boolean') {
      return () => {
        const v = n[i++];
        return v === v ? v === 1 : null;
      };
    }
    if (inner === 'string') return () => s[j++];
    const value = reader(inner);
    return () => (n[i++] === 1 ? value() : null);
  }
  throw new Error(`counters layout: unknown type ${JSON.stringify(type)}`);
}

// A function setting the field `name` of `type` on an object, or leaving it
// off when the field is optional and absent.
function field(name, type) {
  if (typeof type === 'string' || type.optional === undefined) {
    const value = reader(type);
    return (o) => {
      o[name] = value();
    };
  }
  const inner = type.optional;
  if (inner === 'number') {
    return (o) => {
      const v = n[i++];
      if (v === v) o[name] = v;
    };
  }
  if (inner === 'boolean') {
    return (o) => {
      const v = n[i++];
      if (v === v) o[name] = v === 1;
    };
  }
  if (inner === 'string') {
    return (o) => {
      const v = s[j++];
      if (v !== null) o[name] = v;
    };
  }
  const value = reader(inner);
  return (o) => {
    if (n[i++] === 1) o[name] = value();
  };
}

// A function building a value of `layout` from a tape [numbers, texts]. A
// tape that is not read to its end, or read past it, does not fit the
// layout: that is an Error, never a record of shifted figures.
function decoder(layout) {
  const root = reader(layout);
  return (tape) => {
    n = tape[0];
    s = tape[1];
    i = 0;
    j = 0;
    try {
      const value = root();
      if (i !== n.length || j !== s.length) {
        throw new Error(`counters tape does not fit its layout: ${i} of ${n.length} numbers and ${j} of ${s.length} texts read`);
      }
      return value;
    } finally {
      n = null;
      s = null;
    }
  };
}

// Made on first use: off Linux the module has no layout, and its
// readCounters throws before there is a tape to read.
let decode = null;
function fromTape(tape) {
  decode ??= decoder(JSON.parse(native.layout));
  return decode(tape);
}

// The native call, whose value is the tape.
const readTape = (groups, options) => native.readCounters(groups, options);

module.exports = { readTape, fromTape, decoder };

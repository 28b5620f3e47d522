'use strict';

// What has been read but not yet accepted by the receiver, oldest first,
// bounded in readings: when a new reading would pass the bound, the oldest
// waiting reading is dropped (the one being sent stays) and handed back so
// that its samples are counted and reported.
class Queue {
  constructor(maxReadings) {
    this.max = Math.max(1, maxReadings);
    this.waiting = [];
    this.current = null; // the reading being sent, out of `waiting`
  }

  get length() {
    return this.waiting.length + (this.current ? 1 : 0);
  }

  // Samples not yet accepted, the one being sent included.
  get pendingSamples() {
    let n = this.current ? this.current.samples : 0;
    for (const r of this.waiting) n += r.samples;
    return n;
  }

  // Adds a reading; returns those dropped to make room for it.
  push(reading) {
    this.waiting.push(reading);
    const dropped = [];
    while (this.length > this.max && this.waiting.length > 0) dropped.push(this.waiting.shift());
    return dropped;
  }

  // The reading to send next: the one under way, or the oldest waiting.
  next() {
    if (this.current === null && this.waiting.length > 0) this.current = this.waiting.shift();
    return this.current;
  }

  // The reading under way is done with (accepted, or refused for good).
  done() {
    this.current = null;
  }

  // Empties the queue; returns what it held.
  clear() {
    const all = this.current ? [this.current, ...this.waiting] : this.waiting;
    this.current = null;
    this.waiting = [];
    return all;
  }
}

module.exports = { Queue };

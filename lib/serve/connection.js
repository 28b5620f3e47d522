'use strict';

// One client connection of the exporter, as the HTTP server sees it: a
// Duplex between the socket (TCP or TLS) and Node's HTTP parser that hands
// the parser the client's bytes a small slice at a time, and none while an
// answer is being written. The parser therefore never runs ahead of the
// answers: a client that pipelines a thousand requests has at most one
// slice of them parsed (a few dozen requests, none answered yet) and one
// answer in memory; a client that stops reading its answers stops being
// read, its further requests left in the kernel's buffers. Node's own
// server parses every request of a 64 KiB read at once, in one turn of the
// event loop, and keeps all their answers until the client reads them.

const { Duplex } = require('node:stream');

// Bytes handed to the parser at once: a scrape's request (about 300 bytes
// from Prometheus) in one or two slices, a flood of tiny pipelined requests
// in slices of a few dozen.
const SLICE = 512;

// Bytes read from the socket and not yet given to the parser, past which
// the socket is no longer read.
const BUFFERED = 64 * 1024;

class Connection extends Duplex {
  constructor(socket) {
    super({ allowHalfOpen: true, readableHighWaterMark: SLICE, writableHighWaterMark: 16 * 1024 });
    this.socket = socket;
    // Node's HTTP server and its callers read these from their socket.
    this.remoteAddress = socket.remoteAddress;
    this.remotePort = socket.remotePort;
    this.encrypted = socket.encrypted;
    this.pending = [];
    this.pendingBytes = 0;
    this.ended = false; // the client sent its FIN
    // Set while an answer is being written, and by the exporter while it
    // holds parsed requests: no more bytes go to the parser then.
    this.held = false;
    socket.on('data', (chunk) => {
      this.pending.push(chunk);
      this.pendingBytes += chunk.length;
      if (this.pendingBytes >= BUFFERED) socket.pause();
      this.pump();
    });
    socket.on('end', () => {
      this.ended = true;
      this.pump();
    });
    socket.on('timeout', () => this.emit('timeout'));
    socket.on('error', (err) => this.destroy(err));
    socket.on('close', () => this.destroy());
    this.on('resume', () => this.pump());
  }

  // Gives the parser the next slices while nothing holds it and it has not
  // paused this stream (it does while its own queue of answers is long).
  pump() {
    while (!this.held && !this.destroyed && this.readableFlowing !== false && this.pending.length > 0) {
      let chunk = this.pending[0];
      if (chunk.length > SLICE) {
        this.pending[0] = chunk.subarray(SLICE);
        chunk = chunk.subarray(0, SLICE);
      } else {
        this.pending.shift();
      }
      this.pendingBytes -= chunk.length;
      this.push(chunk);
    }
    if (this.pendingBytes < BUFFERED && this.socket.isPaused()) this.socket.resume();
    if (this.ended && this.pending.length === 0 && !this.readableEnded && !this.held) this.push(null);
  }

  hold() {
    this.held = true;
  }

  release() {
    this.held = false;
    this.pump();
  }

  _read() {
    this.pump();
  }

  // A write completes when the socket has handed it to the kernel: until
  // then the HTTP server sees this stream's buffer full and waits for
  // 'drain' before it writes the next answer.
  _write(chunk, encoding, callback) {
    this.socket.write(chunk, encoding, callback);
  }

  _writev(chunks, callback) {
    this.socket.cork();
    for (let i = 0; i < chunks.length - 1; i++) this.socket.write(chunks[i].chunk, chunks[i].encoding);
    const last = chunks[chunks.length - 1];
    this.socket.write(last.chunk, last.encoding, callback);
    this.socket.uncork();
  }

  _final(callback) {
    this.socket.end(callback);
  }

  _destroy(err, callback) {
    this.socket.destroy();
    callback(err);
  }

  setTimeout(ms, callback) {
    this.socket.setTimeout(ms);
    if (callback) this.once('timeout', callback);
    return this;
  }

  setNoDelay(noDelay) {
    this.socket.setNoDelay?.(noDelay);
    return this;
  }

  setKeepAlive(enable, delay) {
    this.socket.setKeepAlive?.(enable, delay);
    return this;
  }

  // Ends the connection after what has been written, and drops it if the
  // client has not closed its side within `ms` (a client that neither reads
  // nor closes).
  endSoon(data, ms = 2000) {
    if (data !== undefined) this.socket.write(data);
    this.socket.end();
    setTimeout(() => this.socket.destroy(), ms).unref();
  }

  destroySoon() {
    this.end();
  }
}

module.exports = { Connection };

'use strict';

// A pool of worker threads that calls functions of modules by name and
// hands back promises. The functions are synchronous and some of them wait
// (a 200 ms sample, a child process), so the pool keeps lanes of workers:
// calls that wait run in the waiting lane, every other call in the reading
// lane, a module may name lanes of its own for some functions, and a call
// never queues behind a call of another lane.
//
// Within a lane a call takes an idle worker, else a new one while the lane
// is below its size, else the worker with the fewest calls in flight, where
// it waits its turn. Workers start on first use and hold the process open
// only while they have calls in flight. A worker that dies is replaced in
// its own lane: the call it was running (the first it had not answered, as
// a worker answers in turn) rejects saying so, and the calls queued behind
// it go to the lane again, so every call settles.

const path = require('node:path');
const { Worker } = require('node:worker_threads');

const WORKER_SCRIPT = path.join(__dirname, 'pool-worker.js');

// Error types a worker's Error is rebuilt as; any other name becomes Error.
const ERROR_TYPES = { Error, TypeError, RangeError };

function toError({ name, message, code }) {
  const err = new (ERROR_TYPES[name] ?? Error)(message);
  if (code !== undefined) err.code = code;
  return err;
}

function lane(size) {
  return { size, workers: [] }; // workers: { worker, pending: Map<id, call> }
}

// `call`: { message: { id, file, name, args }, resolve, reject }. Sends it to
// a worker of `lane`; a message the structured clone refuses (a function, a
// symbol) rejects the call, and no worker is left holding the process open
// for an answer that never comes.
function send(lane, call) {
  const entry = pickWorker(lane);
  try {
    entry.worker.postMessage(call.message);
  } catch (err) {
    call.reject(err);
    return;
  }
  entry.pending.set(call.message.id, call);
  entry.worker.ref();
}

function startWorker(lane) {
  const entry = { worker: new Worker(WORKER_SCRIPT), pending: new Map(), error: undefined };
  entry.worker.unref();
  entry.worker.on('message', ({ id, value, error }) => {
    const call = entry.pending.get(id);
    if (!call) return;
    entry.pending.delete(id);
    if (entry.pending.size === 0) entry.worker.unref();
    if (error) call.reject(toError(error));
    else call.resolve(value);
  });
  // No call is given to a worker that has failed; its calls are settled once
  // it has stopped, when every answer it posted has been delivered.
  const retire = () => {
    const index = lane.workers.indexOf(entry);
    if (index >= 0) lane.workers.splice(index, 1);
  };
  entry.worker.on('error', (err) => {
    entry.error ??= err;
    retire();
  });
  entry.worker.on('exit', (code) => {
    retire();
    const [running, ...queued] = entry.pending.values();
    entry.pending.clear();
    if (running !== undefined) {
      const { name } = running.message;
      const cause = entry.error ?? `exited with code ${code}`;
      const reason = new Error(`system_info_node: the worker running ${name}() stopped: ${cause instanceof Error ? cause.message : cause}`);
      if (cause instanceof Error) reason.cause = cause;
      running.reject(reason);
    }
    for (const call of queued) send(lane, call);
  });
  lane.workers.push(entry);
  return entry;
}

function pickWorker(lane) {
  const idle = lane.workers.find((w) => w.pending.size === 0);
  if (idle) return idle;
  if (lane.workers.length < lane.size) return startWorker(lane);
  return lane.workers.reduce((a, b) => (b.pending.size < a.pending.size ? b : a));
}

// `modules`: [{ file, waiting: [names], lanes: { name: lane }, functions:
// [names] }], each file an absolute path the workers `require`, `waiting`
// the functions of it that sleep or wait for a child process, `lanes`
// functions given a lane of their own name, `functions` the ones served
// when not all of its exports are. Returns every function the modules export, in their order,
// as functions of the same name returning promises. Serving one more module
// is one more entry. The options bound the lanes: `waitingWorkers`,
// `readingWorkers`, and `lanes` the sizes of the named lanes.
function createPool(modules, { waitingWorkers = 4, readingWorkers = 2, lanes: sizes = {} } = {}) {
  const lanes = { waiting: lane(waitingWorkers), reading: lane(readingWorkers) };
  for (const [name, size] of Object.entries(sizes)) lanes[name] = lane(size);
  let nextId = 0;
  const functions = {};
  for (const { file, waiting = [], lanes: named = {}, functions: only } of modules) {
    const chosen = new Map([...waiting.map((name) => [name, 'waiting']), ...Object.entries(named)]);
    for (const name of only ?? Object.keys(require(file))) {
      const laneName = chosen.get(name) ?? 'reading';
      const inLane = Object.hasOwn(lanes, laneName) ? lanes[laneName] : undefined;
      if (!inLane) throw new Error(`createPool: ${name} is given the lane ${laneName}, which has no size`);
      functions[name] = {
        [name]: (...args) =>
          new Promise((resolve, reject) => send(inLane, { message: { id: nextId++, file, name, args }, resolve, reject })),
      }[name];
    }
  }
  return functions;
}

module.exports = { createPool };

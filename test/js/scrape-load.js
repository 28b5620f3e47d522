'use strict';

// Run by scrape.test.js, alone in its process (in a PID namespace of its own
// when the test can make one): 1,000 scrapes through metrics(), one after
// the other, while a 10 ms timer runs, then the same scrapes done
// synchronously. Prints what the timer saw, and the last PID the namespace
// handed out before and after the scrapes (a new process or thread would
// move it).

const fs = require('node:fs');

const prometheus = require('../../lib/exporters/prometheus/index.js');
const { readCounters } = require('../../lib/counters/index.js');

const SCRAPES = Number(process.argv[2] ?? 1000);
const lastPid = () => {
  try {
    return Number(fs.readFileSync('/proc/sys/kernel/ns_last_pid', 'utf8'));
  } catch {
    return null;
  }
};

async function timed(run) {
  let fired = 0;
  let worst = 0;
  let expected = performance.now() + 10;
  const timer = setInterval(() => {
    const now = performance.now();
    worst = Math.max(worst, now - expected);
    expected = now + 10;
    fired++;
  }, 10);
  const start = performance.now();
  await run();
  const elapsed = performance.now() - start;
  clearInterval(timer);
  return { fired, worstLateMs: Math.round(worst * 100) / 100, elapsedMs: Math.round(elapsed) };
}

(async () => {
  // The worker and its threads start here, before the count.
  for (let i = 0; i < 5; i++) await prometheus.metrics();
  const before = lastPid();
  let bytes = 0;
  const promised = await timed(async () => {
    for (let i = 0; i < SCRAPES; i++) bytes += (await prometheus.metrics()).length;
  });
  const after = lastPid();
  const sync = await timed(async () => {
    for (let i = 0; i < SCRAPES; i++) bytes += prometheus.render(readCounters()).length;
  });
  process.stdout.write(`${JSON.stringify({ promised, sync, before, after, bytes })}\n`);
})();

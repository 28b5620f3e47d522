#!/usr/bin/env node
// Runs every fuzz target of the sanitized build for a while and prints what
// each did: executions, the coverage libFuzzer reached (cov: the code edges,
// ft: the features) and the crashes it found.
//
//   npm run fuzz -- SECONDS          each target for SECONDS (default 60)
//   npm run fuzz -- --runs N         each target for N executions
//   npm run fuzz -- 30 stat lspci    only the targets named
//   npm run fuzz -- 30 --jobs 4      at most 4 targets at once
//
// The fuzzers are built first (build/asan, clang with AddressSanitizer and
// UndefinedBehaviorSanitizer, configured if it is not yet). Targets run in
// parallel, by default as many at once as the machine has processors, the
// slowest of the last run (by its log) first, so that the set ends sooner.
// Each grows its
// corpus in build/asan/test/fuzz/corpus/<name>, writes a crashing input to
// artifacts/ and its output to logs/<name>.log there. Exits with 1 when any
// target crashed.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const build = path.join(root, 'build', 'asan');
const out = path.join(build, 'test', 'fuzz');

function parseArguments(argv) {
  const options = { seconds: 60, runs: null, jobs: os.availableParallelism?.() ?? os.cpus().length, only: [] };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    if (arg === '--runs') {
      options.runs = Number(argv[++i]);
      if (!Number.isInteger(options.runs) || options.runs <= 0) throw new Error('--runs takes a positive whole number');
    } else if (arg === '--jobs') {
      options.jobs = Number(argv[++i]);
      if (!Number.isInteger(options.jobs) || options.jobs <= 0) throw new Error('--jobs takes a positive whole number');
    } else if (/^\d+$/.test(arg)) {
      options.seconds = Number(arg);
    } else {
      options.only.push(arg);
    }
  }
  return options;
}

function buildFuzzers() {
  const cache = path.join(build, 'CMakeCache.txt');
  const configured = fs.existsSync(cache) && /^SYSTEM_INFO_FUZZ:BOOL=ON$/m.test(fs.readFileSync(cache, 'utf8'));
  const run = (args, env) => execFileSync('cmake', args, { cwd: root, stdio: ['ignore', 'ignore', 'inherit'], env });
  if (!configured) {
    run(['-S', '.', '-B', build, '-DSYSTEM_INFO_DEV=ON', '-DSYSTEM_INFO_SANITIZE=ON', '-DSYSTEM_INFO_FUZZ=ON',
         '-DSYSTEM_INFO_WERROR=ON', '-DCMAKE_BUILD_TYPE=Debug'], { ...process.env, CC: 'clang', CXX: 'clang++' });
  }
  run(['--build', build, '--target', 'fuzzers', '--parallel']);
}

// The targets of targets.txt: name, executable, corpus, seeds.
function readTargets(only) {
  const lines = fs.readFileSync(path.join(out, 'targets.txt'), 'utf8').split('\n').filter(Boolean);
  const targets = lines.map((line) => {
    const [name, executable, corpus, seeds] = line.split('\t');
    return { name, executable, corpus, seeds };
  });
  const unknown = only.filter((name) => !targets.some((t) => t.name === name));
  if (unknown.length > 0) throw new Error(`no fuzz target named ${unknown.join(', ')}`);
  return only.length > 0 ? targets.filter((t) => only.includes(t.name)) : targets;
}

// What libFuzzer's output says about the run.
function summarize(output) {
  const executed = output.match(/stat::number_of_executed_units:\s*(\d+)/) ?? output.match(/Done (\d+) runs/);
  const coverage = [...output.matchAll(/cov: (\d+) ft: (\d+) corp: (\d+)/g)].at(-1);
  const artifacts = [...output.matchAll(/Test unit written to (\S+)/g)].map((m) => m[1]);
  return {
    executions: executed ? Number(executed[1]) : 0,
    cov: coverage ? Number(coverage[1]) : 0,
    ft: coverage ? Number(coverage[2]) : 0,
    corpus: coverage ? Number(coverage[3]) : 0,
    artifacts,
  };
}

function runTarget(target, options) {
  const artifacts = path.join(out, 'artifacts');
  const logs = path.join(out, 'logs');
  fs.mkdirSync(artifacts, { recursive: true });
  fs.mkdirSync(logs, { recursive: true });
  fs.mkdirSync(target.corpus, { recursive: true });
  const limit = options.runs ? `-runs=${options.runs}` : `-max_total_time=${options.seconds}`;
  const args = [limit, '-print_final_stats=1', '-timeout=10', '-rss_limit_mb=2048',
                `-artifact_prefix=${path.join(artifacts, target.name)}-`, target.corpus, target.seeds];
  const started = process.hrtime.bigint();
  return new Promise((resolve) => {
    const child = spawn(target.executable, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    const chunks = [];
    child.stdout.on('data', (c) => chunks.push(c));
    child.stderr.on('data', (c) => chunks.push(c));
    child.on('close', (code, signal) => {
      const output = Buffer.concat(chunks).toString('latin1');
      fs.writeFileSync(path.join(logs, `${target.name}.log`), output, 'latin1');
      const seconds = Number(process.hrtime.bigint() - started) / 1e9;
      const summary = summarize(output);
      // A run stopped by SIGINT (libFuzzer then exits with 72) found nothing.
      const interrupted = /libFuzzer: run interrupted/.test(output);
      const crashed = summary.artifacts.length > 0 || (!interrupted && (code !== 0 || signal !== null));
      resolve({ name: target.name, seconds, ...summary, interrupted,
                crashes: crashed ? Math.max(1, summary.artifacts.length) : 0 });
    });
  });
}

// Executions per second in the target's log of the last run; 0 without one.
function lastRate(target) {
  const log = path.join(out, 'logs', `${target.name}.log`);
  if (!fs.existsSync(log)) return 0;
  const rates = [...fs.readFileSync(log, 'latin1').matchAll(/exec\/s: (\d+)/g)];
  return rates.length > 0 ? Number(rates.at(-1)[1]) : 0;
}

async function runAll(targets, options) {
  const results = [];
  const width = Math.min(targets.length, options.jobs);
  const queue = [...targets].sort((a, b) => lastRate(a) - lastRate(b));
  let next = 0;
  const worker = async () => {
    while (next < queue.length) {
      const target = queue[next++];
      const result = await runTarget(target, options);
      const note = result.crashes ? ', CRASHED' : result.interrupted ? ', interrupted' : '';
      process.stderr.write(`${result.name}: ${result.executions} executions${note}\n`);
      results.push(result);
    }
  };
  await Promise.all(Array.from({ length: width }, worker));
  const order = new Map(targets.map((t, i) => [t.name, i]));
  return results.sort((a, b) => order.get(a.name) - order.get(b.name));
}

function printTable(results) {
  const rows = results.map((r) => [r.name, r.seconds.toFixed(0), String(r.executions),
    String(Math.round(r.executions / Math.max(r.seconds, 1e-9))), String(r.cov), String(r.ft),
    String(r.corpus), String(r.crashes)]);
  const header = ['target', 'seconds', 'executions', 'exec/s', 'cov', 'ft', 'corpus', 'crashes'];
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((row) => row[i].length)));
  const line = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
  console.log(line(header));
  for (const row of rows) console.log(line(row));
  for (const r of results.filter((x) => x.artifacts.length > 0)) {
    console.log(`${r.name}: ${r.artifacts.join(' ')}`);
  }
  for (const r of results.filter((x) => x.interrupted)) console.log(`${r.name}: interrupted`);
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  buildFuzzers();
  const results = await runAll(readTargets(options.only), options);
  printTable(results);
  process.exitCode = results.some((r) => r.crashes > 0) ? 1 : 0;
}

main().catch((error) => {
  console.error(error.message);
  process.exitCode = 2;
});

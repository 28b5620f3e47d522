'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync, execFileSync } = require('node:child_process');

const { screen, activity, wholeDisks } = require('../../bin/watch.js');
const { width } = require('../../bin/text.js');
const { readings, sample } = require('./fixtures/records.js');
const { unlessEmulated } = require('./helpers.js');

const CLI = path.resolve(__dirname, '../../bin/system-info.js');

test('the live view prints every figure of its sample in its place', () => {
  assert.deepEqual(screen(sample, { seconds: 2, columns: 120, rows: 40 }), [
    'system-info --watch: every 2 s, 2026-12-21 00:13:01 UTC   (Ctrl-C quits)',
    '',
    'cpu      [###################...............................]  37 %   Example CPU 9000',
    'memory   [####################..............................]  39.5 %  6290 of 15936 MiB',
    'swap     [############......................................]  25.0 %  511 of 2047 MiB',
    'disk     read 3072.0 KiB, written 1.5 KiB in the last interval; 366 of 468 GiB used',
    'active   eth0  192.168.1.20/24  fe80::1c2b:3cff:fe4d:5e6f/64',
    '',
    // In the order the add-on lists them, as the report does.
    'interface          upload KiB/s   download KiB/s   sent MiB   received MiB',
    'wlan0                      1.50             2.25       3.75           4.50',
    'lo                         0.39             0.40       0.01           0.02',
    'eth0                       9.77           120.56     117.74        1024.50',
    '',
    // The busiest first, in percent of one CPU.
    'process              pid   cpu %',
    'ffmpeg               800   175.0',
    'node                 700    90.0',
    'cc1plus             4242    35.0',
    'evil?[2J?           5000    12.0',
    'tie-a               6000     5.0',
    'tie-b               6001     5.0',
    'systemd                1     1.0',
  ]);
});

test('a terminal too short for every process shows the busiest that fit, below the blank lines', () => {
  assert.deepEqual(screen(sample, { seconds: 2, columns: 60, rows: 18 }), [
    'system-info --watch: every 2 s, 2026-12-21 00:13:01 UTC',
    '',
    'cpu      [########..............]  37 %   Example CPU 9000',
    'memory   [#########.............]  39.5 %  6290 of 15936 MiB',
    'swap     [#####.................]  25.0 %  511 of 2047 MiB',
    'disk     read 3072.0 KiB, written 1.5 KiB',
    'active   eth0  192.168.1.20/24  fe80::1c2b:3cff:fe4d:5e6f/64',
    '',
    'interface          upload KiB/s   download KiB/s   sent MiB',
    'wlan0                      1.50             2.25       3.75',
    'lo                         0.39             0.40       0.01',
    'eth0                       9.77           120.56     117.74',
    '',
    'process              pid   cpu %',
    'ffmpeg               800   175.0',
    'node                 700    90.0',
    'cc1plus             4242    35.0',
    'evil?[2J?           5000    12.0',
  ]);
  // With room for all but the processes, the blank lines and one process,
  // the blank lines stay; with a row less they go, and the processes take
  // the rows they leave, from the bottom up; a heading is never alone.
  const lines = (rows) => screen(sample, { seconds: 2, columns: 60, rows });
  assert.deepEqual(lines(15).slice(-3), ['', 'process              pid   cpu %', 'ffmpeg               800   175.0']);
  assert.deepEqual(lines(14).slice(-5), [
    'eth0                       9.77           120.56     117.74',
    'process              pid   cpu %',
    'ffmpeg               800   175.0',
    'node                 700    90.0',
    'cc1plus             4242    35.0',
  ]);
  assert.ok(!lines(14).includes(''));
  assert.deepEqual(lines(11).slice(-2), ['lo                         0.39             0.40       0.01', 'eth0                       9.77           120.56     117.74']);
  assert.equal(lines(11).length, 10);
});

test('in a 40x10 terminal the view keeps its figures whole and leaves out what does not fit', () => {
  assert.deepEqual(screen(sample, { seconds: 2, columns: 40, rows: 10 }), [
    'every 2 s, 2026-12-21 00:13:01 UTC',
    'cpu       37 %   Example CPU 9000',
    'memory    39.5 %  6290 of 15936 MiB',
    'swap      25.0 %  511 of 2047 MiB',
    'disk     read 3072.0 KiB',
    'active   eth0  192.168.1.20/24',
    'interface          upload KiB/s',
    'wlan0                      1.50',
    'lo                         0.39',
    'eth0                       9.77',
  ]);
});

test('at any size no line is wider than the terminal, and title, cpu, memory and swap are shown', () => {
  const { swapTotal, swapUsed, swapFree, swapUsage, ...noSwap } = sample.memory;
  const long = { ...sample, cpu: { ...sample.cpu, modelName: 'A very long processor model name, much wider than the terminal is' } };
  const tokens = (lines) => new Set(lines.join(' ').match(/\d+(\.\d+)?/g));
  for (const s of [sample, long, { ...sample, memory: noSwap, io: null, top: null, active: null }, { ...sample, interfaces: [] }]) {
    const everyFigure = tokens(screen(s, { seconds: 2, columns: 400, rows: 100 }));
    for (const [columns, rows] of [[40, 10], [60, 15], [60, 18], [80, 24], [24, 4], [12, 6], [28, 12], [200, 60]]) {
      const lines = screen(s, { seconds: 2, columns, rows });
      const at = `${columns}x${rows}`;
      assert.ok(lines.length <= rows, at);
      for (const line of lines) assert.ok(width(line) <= columns, `${at}: ${JSON.stringify(line)}`);
      assert.match(lines[0], columns >= 20 ? /\d\d:\d\d:\d\d UTC/ : /^\S/, at);
      assert.deepEqual(lines.filter(Boolean).slice(1, 4).map((l) => l.split(' ')[0]), ['cpu', 'memory', 'swap'], at);
      // A figure cut short would read as another figure.
      for (const figure of tokens(lines)) assert.ok(everyFigure.has(figure), `${at}: ${figure} is not a figure of the sample`);
    }
  }
});

test('names with control characters reach the live view as "?"', () => {
  const evil = { name: 'eth\x1b]0;owned\x07\n\t\ufffd', ipInfo: [{ ipAddress: '192.0.2.2', netmask: 24 }], upload: 1, download: 2, totalUpload: 3, totalDownload: 4, macAddr: '00:00:00:00:00:01' };
  const s = { ...sample, cpu: { ...sample.cpu, modelName: 'x\u009b2J\x1b[2J' }, interfaces: [evil], active: evil };
  for (const columns of [40, 120]) {
    const lines = screen(s, { seconds: 1, columns, rows: 40 });
    assert.doesNotMatch(lines.join('\n'), /[\x00-\x09\x0b-\x1f\x7f-\x9f\ufffd]/u);
    for (const line of lines) assert.ok(width(line) <= columns, line);
  }
  const lines = screen(s, { seconds: 1, columns: 120, rows: 40 });
  assert.ok(lines.includes('cpu      [###################...............................]  37 %   x?2J?[2J'), lines.join('\n'));
  assert.ok(lines.includes('active   eth?]0;owned????  192.0.2.2/24'), lines.join('\n'));
  assert.ok(lines.some((l) => l.startsWith('eth?]0;owned???? ')), lines.join('\n'));
  assert.ok(lines.includes('evil?[2J?           5000    12.0'), lines.join('\n'));
});

test('two counters readings give the bytes of the whole disks and the processes by their use of the processor', () => {
  const [before, after] = readings;
  assert.deepEqual(activity(before, after), { io: sample.io, top: sample.top });
  // Partitions by the kernel's naming rule, loop and RAM devices left out.
  assert.deepEqual(wholeDisks(before.disks).map((d) => d.device), ['sda', 'sdb', 'nvme0n1', 'nvme0n10', 'mmcblk0']);
  const none = { io: null, top: null };
  for (const [first, second] of [[null, after], [before, null], [after, before], [before, before]]) {
    assert.deepEqual(activity(first, second), none);
  }
  // A group the reading lacks leaves only its own figures out.
  assert.deepEqual(activity({ ...before, processes: undefined }, after), { io: sample.io, top: null });
  assert.deepEqual(activity(before, { ...after, disks: undefined }), { io: null, top: sample.top });
  // Over twice the time, half the share.
  assert.deepEqual(activity(before, { ...after, at: 104 }).top.slice(0, 2).map((p) => p.percent), [87.5, 45]);
});

test('a --watch interval that is not a number of seconds above 0 is refused', () => {
  for (const bad of ['0', '-1', 'x', '', '1e3', '0x10', 'Infinity', 'NaN', '.', '99999999']) {
    const out = spawnSync(process.execPath, [CLI, '--watch', bad], { encoding: 'utf8', timeout: 10_000 });
    assert.equal(out.status, 2, `--watch ${JSON.stringify(bad)}: ${out.stdout}`);
    assert.match(out.stderr, /--watch takes a number of seconds above 0/, bad);
    assert.equal(out.stdout, '', bad);
  }
  const extra = spawnSync(process.execPath, [CLI, '--watch', '1', 'memory'], { encoding: 'utf8', timeout: 10_000 });
  assert.equal(extra.status, 2);
  assert.match(extra.stderr, /unknown memory/);
});

function hasTmux() {
  try {
    execFileSync('tmux', ['-V'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A detached tmux session of the given size running `command`, on a server
// of its own; end() stops that server.
function terminal(columns, rows, command) {
  const session = `system-info-test-${process.pid}-${columns}x${rows}`;
  const tmux = (...args) => execFileSync('tmux', ['-L', session, ...args], { encoding: 'utf8' });
  tmux('new-session', '-d', '-s', session, '-x', String(columns), '-y', String(rows), command);
  const end = () => {
    try {
      tmux('kill-server');
    } catch {
      // already gone
    }
  };
  return { tmux, session, end, capture: () => tmux('capture-pane', '-p', '-t', session) };
}

test('in a 40x10 terminal the live view fits, and a resize redraws it at the new size', { skip: !hasTmux() && 'tmux is not installed' }, async () => {
  // A long interval: a redraw after the resize comes from the resize.
  const { tmux, session, end, capture: screenText } = terminal(40, 10, `${process.execPath} ${CLI} --watch 600`);
  const capture = () => screenText().replace(/\n+$/, '').split('\n');
  async function until(check) {
    let lines = [];
    for (let i = 0; i < 100 && !check(lines); i++) {
      await sleep(100);
      lines = capture();
    }
    return lines;
  }
  try {
    const small = await until((lines) => lines.some((l) => l.startsWith('swap')));
    assert.equal(small.length, 10, small.join('\n'));
    assert.match(small[0], /^every 600 s, \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC$/);
    assert.deepEqual(small.slice(1, 4).map((l) => l.split(' ')[0]), ['cpu', 'memory', 'swap']);
    assert.ok(small.every((l) => l.length <= 40));
    tmux('resize-window', '-t', session, '-x', '100', '-y', '30');
    const large = await until((lines) => /^system-info --watch/.test(lines[0] ?? ''));
    assert.match(large[0], /^system-info --watch: every 600 s, .* UTC {3}\(Ctrl-C quits\)$/, large.join('\n'));
    assert.match(large[2], /^cpu {6}\[[#.]+\] /);
    assert.ok(large.length <= 30 && large.length > 10, large.join('\n'));
    // The processes fill the rows left, the busiest first.
    const heading = large.findIndex((l) => /^process +pid +cpu %$/.test(l));
    assert.ok(heading > 0, large.join('\n'));
    const shares = large.slice(heading + 1).map((l) => Number(/ (\d+\.\d)$/.exec(l)?.[1]));
    assert.ok(shares.length > 0 && shares.every((p, i) => p > 0 && (i === 0 || p <= shares[i - 1])), large.join('\n'));
  } finally {
    end();
  }
});

test('the live view redraws in a terminal and restores it on Ctrl-C', { skip: !hasTmux() && 'tmux is not installed' }, async () => {
  const { tmux, capture, session, end } = terminal(120, 40, 'env PS1="ready$ " bash --norc --noprofile');
  try {
    await sleep(300);
    tmux('send-keys', '-t', session, `${process.execPath} ${CLI} --watch 1`, 'Enter');
    let first = '';
    for (let i = 0; i < 50 && !/cpu\s+\[/.test(first); i++) {
      await sleep(100);
      first = capture();
    }
    assert.match(first, /cpu\s+\[[#.]+\]/);
    assert.match(first, /memory\s+\[[#.]+\]/);
    assert.equal(tmux('display-message', '-p', '-t', session, '#{alternate_on}').trim(), '1');
    await sleep(2100);
    const second = capture();
    const stamp = (screen) => /(\d\d:\d\d:\d\d) UTC/.exec(screen)?.[1];
    assert.ok(stamp(first) && stamp(second), second);
    assert.notEqual(stamp(second), stamp(first), 'the view did not redraw');
    tmux('send-keys', '-t', session, 'C-c');
    let after = '';
    for (let i = 0; i < 50 && !/\nready\$$/.test(after.trimEnd()); i++) {
      await sleep(100);
      after = capture();
    }
    assert.equal(tmux('display-message', '-p', '-t', session, '#{alternate_on}').trim(), '0');
    assert.equal(tmux('display-message', '-p', '-t', session, '#{cursor_flag}').trim(), '1');
    assert.match(after.trimEnd(), /\nready\$$/);
  } finally {
    end();
  }
});

test('the live view without a terminal prints a report per interval, or JSON lines', unlessEmulated(
  'Node.js starts too slowly under the emulator for two reports within the 3 seconds the check allows',
), () => {
  const plain = spawnSync(process.execPath, [CLI, '--watch', '0.3'], { encoding: 'utf8', timeout: 3000, killSignal: 'SIGTERM' });
  const reports = plain.stdout.split('system-info --watch:').length - 1;
  assert.ok(reports >= 2, plain.stdout);
  assert.doesNotMatch(plain.stdout, /\x1b\[/, 'escape sequences without a terminal');

  const json = spawnSync(process.execPath, [CLI, '--watch', '0.3', '--json'], { encoding: 'utf8', timeout: 3000, killSignal: 'SIGTERM' });
  const records = json.stdout.trim().split('\n').map((l) => JSON.parse(l));
  assert.ok(records.length >= 2);
  assert.deepEqual(Object.keys(records[0]).slice(0, 3), ['time', 'cpu', 'memory']);
  // The view's own process used the processor in its intervals, and the
  // disks' bytes are counted from the first interval on.
  assert.ok(records.some((r) => r.top?.some((p) => p.pid === json.pid && p.percent > 0)), json.stdout);
  for (const r of records) assert.deepEqual(Object.keys(r.io), ['read', 'written']);
});

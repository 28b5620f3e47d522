'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const { FACETS, render } = require('../../bin/report.js');
const { visible, width, cut, table } = require('../../bin/text.js');
const records = require('./fixtures/records.js');

// Every facet of the report from records whose figures all differ.
const ALL = {
  cpu: records.cpu,
  gpu: records.gpu,
  host: records.host,
  disk: records.disk,
  memory: records.memory,
  network: records.network,
  'current-network': records.eth0,
  process: records.processTree,
};

const reportOf = (byName) => render(FACETS.filter((f) => f.name in byName).map((f) => [f, byName[f.name]]));

test('the report prints every figure of every record in its place', () => {
  assert.equal(reportOf(ALL), [
    'cpu',
    '  model     Example CPU 9000',
    '  cores     6 physical, 12 logical available',
    '  clock     3.40 GHz',
    '  usage     37 %',
    '',
    'gpu',
    '  model     NVIDIA Example',
    '  memory    8074.26 of 8192.00 MiB used, 117.74 MiB free',
    '  usage     41 %',
    '',
    'host',
    '  name      build-7',
    '  system    Ubuntu 22.04 (linux, aarch64)',
    '  booted    2023-11-14T22:13:20.000Z',
    '  uptime    4 d 1 h 25 min (350735 s)',
    '',
    'disk',
    '  device          mount      total GiB  used GiB  free GiB  usage %',
    '  /dev/nvme0n1p2  /          465        364       101       78',
    '  /dev/sdb1       /srv/data  3          2         1         67',
    '  all       366 of 468 GiB used (78.2 %), 102 GiB free',
    '  io        3073 KiB read, 12 KiB written by all processes during the call',
    '',
    'memory',
    '  total     15936 MiB',
    '  used      6290 MiB (39.5 %)',
    '  free      9646 MiB',
    '  swap      511 of 2047 MiB used (25.0 %), 1536 MiB free',
    '',
    'network',
    '  interface  addresses                                      mac                up KiB/s  down KiB/s  sent MiB  received MiB',
    '  lo         127.0.0.1/8                                    00:00:00:00:00:00  0.39      0.4         0.01      0.02',
    '  eth0       192.168.1.20/24, fe80::1c2b:3cff:fe4d:5e6f/64  00:1a:2b:3c:4d:5e  9.77      120.56      117.74    1024.5',
    '  wlan0      -                                              00:1a:2b:3c:4d:5f  1.5       2.25        3.75      4.5',
    '',
    'current-network',
    '  interface eth0 (00:1a:2b:3c:4d:5e)',
    '  addresses 192.168.1.20/24, fe80::1c2b:3cff:fe4d:5e6f/64',
    '  rates     up 9.77 KiB/s, down 120.56 KiB/s',
    '  totals    sent 117.74 MiB, received 1024.5 MiB',
    '',
    'process',
    '  pid       name        started                   run time  memory',
    '  4242      web server  2023-11-14T22:55:00.000Z  7500 s    152.5 MiB (0.93 %)',
    '    4243    worker 1    2023-11-14T22:55:01.000Z  7499 s    100.0 MiB (0.61 %)',
    '    4250    sleep       2023-11-15T00:43:20.000Z  1000 s    1.5 MiB',
    '      4251  sh          2023-11-15T00:43:23.000Z  997 s     0.8 MiB',
    '',
  ].join('\n'));
});

test('the report of records without their optional parts, or of no device', () => {
  const { swapTotal, swapUsed, swapFree, swapUsage, ...noSwap } = records.memory;
  const { memoryUsed, memoryFree, usage, ...fromPci } = { ...records.gpu, memoryTotal: '256' };
  const placeholder = { name: 'Unknown', ipInfo: [], upload: 0, download: 0, totalUpload: 0, totalDownload: 0, macAddr: '00:00:00:00:00:00' };
  const cases = [
    [{ memory: noSwap }, /^ {2}swap {6}none$/m],
    [{ gpu: fromPci }, /^gpu\n {2}model {5}NVIDIA Example\n {2}memory {4}256 \(as the PCI listing gives it\)\n$/],
    [{ gpu: null }, /^gpu\n {2}none found\n$/],
    [{ cpu: { ...records.cpu, modelName: '', frequency: 0 } }, /model {5}\(not named\)\n.*\n {2}clock {5}unknown\n/],
    [{ host: { ...records.host, uptime: 3599 } }, /uptime {4}0 h 59 min \(3599 s\)$/m],
    [{ network: [] }, /^network\n {2}none found\n$/],
    [{ 'current-network': placeholder }, /^current-network\n {2}none in use\n$/],
  ];
  for (const [byName, expected] of cases) assert.match(reportOf(byName), expected, Object.keys(byName)[0]);
});

test('text from the machine reaches the terminal with its control characters as "?"', () => {
  const cases = [
    ['retitle\x1b]0;owned\x07', 'retitle?]0;owned?'],
    ['\x1b[2J\x1b[H', '?[2J?[H'],
    ['two\nlines\r', 'two?lines?'],
    ['tab\tbed', 'tab?bed'],
    ['del\x7f nul\x00', 'del? nul?'],
    ['c1 csi\u009b2J', 'c1 csi?2J'],
    ['caf\ufffd', 'caf?'], // bytes that are not UTF-8, as the add-on gives them
    [Buffer.from([0x6e, 0xff, 0xfe, 0x6f]).toString(), 'n??o'],
    ['half \ud800 pair', 'half ? pair'],
    ['\u202egnp.exe', '?gnp.exe'],
    ['line\u2028sep', 'line?sep'],
    // Printable text stays as it is.
    ['café 进程 🙂 e\u0301', 'café 进程 🙂 e\u0301'],
    ['a b (c) [d]', 'a b (c) [d]'],
  ];
  for (const [raw, shown] of cases) assert.equal(visible(raw), shown, JSON.stringify(raw));
});

test('text is measured and cut in terminal columns', () => {
  const cases = [
    // text, columns it takes, its start within 3 columns
    ['abcd', 4, 'abc'],
    ['进程名', 6, '进'],
    ['e\u0301e\u0301e\u0301e\u0301', 4, 'e\u0301e\u0301e\u0301'],
    ['🙂🙂', 4, '🙂'],
    ['', 0, ''],
  ];
  for (const [text, columns, start] of cases) {
    assert.equal(width(text), columns, text);
    assert.equal(cut(text, 3), start, text);
  }
  // Columns align on what the terminal shows, not on string length.
  assert.deepEqual(table([['进程', 'x'], ['ab', 'y']]), ['进程  x', 'ab    y']);
});

test('hostile names cannot break a row of the report or reach the terminal raw', () => {
  const evil = '\x1b]0;title\x07\x1b[2J';
  const tree = {
    ...records.processTree,
    name: `two\nlines`,
    subList: [{ ...records.processTree.subList[0], name: `tab\there${evil}` }],
  };
  const disk = { ...records.disk, disks: [{ ...records.disk.disks[0], mount: '/mnt/new\nline\t\ufffd' }] };
  const text = reportOf({ disk, network: [{ ...records.eth0, name: `eth${evil}` }], process: tree, cpu: { ...records.cpu, modelName: `x\u009b2J` } });
  assert.doesNotMatch(text, /[\x00-\x09\x0b-\x1f\x7f-\x9f\u2028\u2029\ufffd]/u);
  const processLines = text.slice(text.indexOf('process\n')).trimEnd().split('\n').slice(1);
  assert.deepEqual(processLines, [
    '  pid     name                    started                   run time  memory',
    '  4242    two?lines               2023-11-14T22:55:00.000Z  7500 s    152.5 MiB (0.93 %)',
    '    4243  tab?here?]0;title??[2J  2023-11-14T22:55:01.000Z  7499 s    100.0 MiB (0.61 %)',
  ]);
  assert.match(text, /^ {2}\/dev\/nvme0n1p2 {2}\/mnt\/new\?line\?\? {2}465 /m);
  assert.match(text, /^ {2}eth\?\]0;title\?\?\[2J {2}192\.168\.1\.20\/24/m);
  assert.match(text, /^ {2}model {5}x\?2J$/m);
});

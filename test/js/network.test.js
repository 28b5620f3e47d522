'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { getNetworkInfo, getCurrentNetwork } = require('../../index.js');

const NETWORK_KEYS = ['name', 'ipInfo', 'upload', 'download', 'totalUpload', 'totalDownload', 'macAddr'];
const IP_KEYS = ['ipAddress', 'netmask'];
const PLACEHOLDER = {
  name: 'Unknown',
  ipInfo: [],
  upload: 0,
  download: 0,
  totalUpload: 0,
  totalDownload: 0,
  macAddr: '00:00:00:00:00:00',
};

const NET = '/sys/class/net';

function read(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return undefined;
  }
}

// The interfaces of sys/class/net in the kernel's index order.
function interfacesByIndex() {
  return fs
    .readdirSync(NET)
    .map((name) => ({ name, index: Number(read(`${NET}/${name}/ifindex`) ?? Infinity) }))
    .sort((a, b) => a.index - b.index || (a.name < b.name ? -1 : 1))
    .map((i) => i.name);
}

function counters(name) {
  const counter = (file) => Number(/^\d*/.exec(read(`${NET}/${name}/statistics/${file}`) ?? '')[0] || 0);
  return { rx: counter('rx_bytes'), tx: counter('tx_bytes') };
}

// The formulas, as the add-on evaluates them.
const rate = (bytes) => Math.round(((bytes * 0.0009765625) / 0.1) * 100) / 100;
const total = (bytes) => Math.round(bytes * 0.0009765625 * 0.0009765625 * 100) / 100;

const looksLikeLoopback = (name) => name.startsWith('lo') || name.startsWith('Loopback') || name.includes('loopback');

// "address/prefix" of every address Node reports, by interface; alias labels
// (eth0:1) folded into their interface.
function nodeAddresses() {
  const byName = new Map();
  for (const [label, entries] of Object.entries(os.networkInterfaces())) {
    const name = label.split(':')[0];
    const set = byName.get(name) ?? new Set();
    for (const e of entries) set.add(`${e.address}/${e.cidr.split('/')[1]}`);
    byName.set(name, set);
  }
  return byName;
}

test('every interface of /sys/class/net, in index order, with its properties in order', () => {
  const list = getNetworkInfo('ignored');
  assert.ok(Array.isArray(list));
  assert.deepEqual(
    list.map((n) => n.name),
    interfacesByIndex(),
  );
  for (const n of list) {
    assert.deepEqual(Object.keys(n), NETWORK_KEYS, n.name);
    assert.match(n.macAddr, /^([0-9a-f]{2}:){5}[0-9a-f]{2}$/);
    for (const a of n.ipInfo) {
      assert.deepEqual(Object.keys(a), IP_KEYS);
      assert.ok(net.isIP(a.ipAddress), a.ipAddress);
      assert.ok(Number.isInteger(a.netmask) && a.netmask <= (net.isIPv4(a.ipAddress) ? 32 : 128));
      assert.doesNotMatch(a.ipAddress, /%/);  // no scope suffix
    }
  }
});

test('addresses, prefix lengths and MAC addresses agree with os.networkInterfaces()', () => {
  const list = getNetworkInfo();
  const expected = nodeAddresses();
  const macs = new Map(
    Object.entries(os.networkInterfaces())
      .filter(([label]) => !label.includes(':'))
      .map(([label, entries]) => [label, entries[0].mac]),
  );
  // Node leaves out interfaces that are down; those it lists must match.
  for (const [name, addresses] of expected) {
    const n = list.find((i) => i.name === name);
    assert.ok(n, `${name} is missing`);
    assert.deepEqual(new Set(n.ipInfo.map((a) => `${a.ipAddress}/${a.netmask}`)), addresses, name);
    assert.equal(n.ipInfo.length, addresses.size, `${name} lists an address twice`);
    if (macs.has(name)) assert.equal(n.macAddr, macs.get(name), name);
  }
});

test('totals are the kernel counters in MiB, rates no more than the bytes that moved', () => {
  const names = interfacesByIndex();
  const before = new Map(names.map((name) => [name, counters(name)]));
  const list = getNetworkInfo();
  const after = new Map(names.map((name) => [name, counters(name)]));
  for (const n of list) {
    const [b, a] = [before.get(n.name), after.get(n.name)];
    if (!b || !a) continue;  // came or went meanwhile
    assert.ok(n.totalUpload >= total(b.tx) && n.totalUpload <= total(a.tx), n.name);
    assert.ok(n.totalDownload >= total(b.rx) && n.totalDownload <= total(a.rx), n.name);
    assert.ok(n.upload >= 0 && n.upload <= rate(a.tx - b.tx), `${n.name} upload ${n.upload}`);
    assert.ok(n.download >= 0 && n.download <= rate(a.rx - b.rx), `${n.name} download ${n.download}`);
    if (a.tx === b.tx && a.rx === b.rx) assert.deepEqual([n.upload, n.download], [0, 0], n.name);
  }
});

test('the current network is an interface in use, or the placeholder when none qualifies', () => {
  const current = getCurrentNetwork(1, 2);
  assert.deepEqual(Object.keys(current), NETWORK_KEYS);
  // Interfaces that could be chosen: not named as a loopback, with IPv4.
  const candidates = [...nodeAddresses()]
    .filter(([name, set]) => !looksLikeLoopback(name) && [...set].some((a) => net.isIPv4(a.split('/')[0])))
    .map(([name]) => name);
  if (current.name === 'Unknown' && current.ipInfo.length === 0) {
    assert.deepEqual(current, PLACEHOLDER);
    assert.deepEqual(candidates, []);
  } else {
    assert.ok(fs.existsSync(`${NET}/${current.name}`), current.name);
    assert.ok(!looksLikeLoopback(current.name), current.name);
    assert.ok(current.ipInfo.some((a) => net.isIPv4(a.ipAddress)));
  }
});

// Runs `setup` (shell commands) in a private network namespace, starts
// `background` (a command, or nothing), then a node that prints the JSON of
// `expression` from the add-on, and stops the background command. `skip`
// gives the reason where no namespace can be made or set up.
function inNamespace(setup, expression, background = 'true') {
  const index = path.resolve(__dirname, '../../index.js');
  const script = `const a = require(${JSON.stringify(index)}); const fs = require('node:fs');
    process.stdout.write(JSON.stringify(${expression}))`;
  // Exit status 77: the namespace was made but could not be set up.
  const shell =
    `{ ${setup}; } >/dev/null 2>&1 || exit 77; ${background} >/dev/null 2>&1 & ` +
    'helper=$!; "$0" -e "$1"; status=$?; kill $helper 2>/dev/null; exit $status';
  // sysfs shows the interfaces of the namespace that mounts it: a private
  // mount namespace gets its own.
  const run = spawnSync('unshare', ['--net', '--mount', 'bash', '-c', shell, process.execPath, script], {
    encoding: 'utf8',
  });
  if (run.error) return { skip: `unshare: ${run.error.message}` };
  if (run.status === 77) return { skip: 'the namespace could not be set up (no ip, or no veth support)' };
  if (run.stderr.startsWith('unshare:')) return { skip: `no namespace here: ${run.stderr.trim()}` };
  assert.equal(run.status, 0, run.stderr);
  return { value: JSON.parse(run.stdout) };
}

const MOUNT_SYSFS = 'mount -t sysfs sysfs /sys';
const addressesOf = (n) => new Set(n.ipInfo.map((a) => `${a.ipAddress}/${a.netmask}`));

test('with only the loopback interface: lo is listed and nothing is in use', (t) => {
  if (process.getuid() !== 0) return t.skip('needs root for a network namespace');
  const got = inNamespace(`${MOUNT_SYSFS} && ip link set lo up`, '{ all: a.getNetworkInfo(), current: a.getCurrentNetwork() }');
  if (got.skip) return t.skip(got.skip);
  const { all, current } = got.value;
  assert.deepEqual(
    all.map((n) => n.name),
    ['lo'],
  );
  assert.deepEqual(addressesOf(all[0]), new Set(['127.0.0.1/8', '::1/128']));
  assert.equal(all[0].macAddr, '00:00:00:00:00:00');
  assert.deepEqual(current, PLACEHOLDER);
});

test('an interface moving traffic is chosen over an idle one, with all its addresses', (t) => {
  if (process.getuid() !== 0) return t.skip('needs root for a network namespace');
  // idle0 comes first and has an address, but is down. busy0 sends to a
  // neighbour its peer end receives, all through the call.
  const setup = [
    MOUNT_SYSFS,
    'ip link set lo up',
    'ip link add idle0 type veth peer name idle0p',
    'ip addr add 10.1.0.1/24 dev idle0',
    'ip link add busy0 type veth peer name busy0p',
    'ip addr add 10.2.0.1/24 dev busy0',
    'ip addr add 10.3.0.1/16 dev busy0 label busy0:1',
    'ip addr add 2001:db8::5/64 dev busy0 nodad',
    'ip link set busy0p up',
    'ip link set busy0 up',
    'ip neigh add 10.2.0.9 lladdr 02:00:00:00:00:09 dev busy0',
  ].join(' && ');
  const sender = "timeout 60 bash -c 'while :; do echo x > /dev/udp/10.2.0.9/9; done'";
  const got = inNamespace(
    setup,
    `{ all: a.getNetworkInfo(), current: a.getCurrentNetwork(),
       mac: fs.readFileSync('/sys/class/net/busy0/address', 'utf8').trim(),
       indexes: Object.fromEntries(fs.readdirSync('/sys/class/net').map((n) =>
         [n, Number(fs.readFileSync('/sys/class/net/' + n + '/ifindex', 'utf8'))])) }`,
    sender,
  );
  if (got.skip) return t.skip(got.skip);
  const { all, current, mac, indexes } = got.value;
  const names = all.map((n) => n.name);
  assert.deepEqual([...names].sort(), ['busy0', 'busy0p', 'idle0', 'idle0p', 'lo']);
  assert.deepEqual(
    names,
    [...names].sort((x, y) => indexes[x] - indexes[y]),
  );
  assert.ok(indexes.idle0 < indexes.busy0);
  const idle = all.find((n) => n.name === 'idle0');
  assert.deepEqual([idle.upload, idle.download], [0, 0]);
  assert.deepEqual(addressesOf(idle), new Set(['10.1.0.1/24']));

  assert.equal(current.name, 'busy0');
  assert.ok(current.upload > 0, `upload ${current.upload}`);
  assert.equal(current.macAddr, mac);
  const addresses = addressesOf(current);
  for (const a of ['10.2.0.1/24', '10.3.0.1/16', '2001:db8::5/64']) assert.ok(addresses.has(a), a);
});

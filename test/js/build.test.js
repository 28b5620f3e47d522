'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const ADDON = path.resolve(__dirname, '../../build/Release/system_info_node.node');

function tool(name, args) {
  try {
    return execFileSync(name, args, { encoding: 'utf8' });
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

test('the shared object exports only the module entry', (t) => {
  const symbols = tool('nm', ['-D', '--defined-only', ADDON]);
  if (symbols === null) return t.skip('nm is not installed');
  const names = symbols.trim().split('\n').map((line) => line.split(' ').pop());
  assert.deepEqual(names, ['napi_register_module_v1']);
});

test('the shared object is never unloaded and binds every symbol at load', (t) => {
  const dynamic = tool('readelf', ['-d', ADDON]);
  if (dynamic === null) return t.skip('readelf is not installed');
  const flags = dynamic.split('\n').find((line) => line.includes('(FLAGS_1)'));
  assert.match(flags, /\bNOW\b/);
  assert.match(flags, /\bNODELETE\b/);
});

'use strict';

// A user's machine in a scratch folder, for the tarball test and the package
// bench: the packed tarball, a PATH with node, npm, npx and sh and nothing
// else (no CMake, no make, no compiler), and new empty projects.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '../..');

// npm's command-line script: the one running this process, else the one the
// shell finds.
function npmCli() {
  if (process.env.npm_execpath) return process.env.npm_execpath;
  const dir = process.env.PATH.split(path.delimiter).find((d) => fs.existsSync(path.join(d, 'npm')));
  return fs.realpathSync(path.join(dir, 'npm'));
}

// `npm pack` of the work tree into `dir` (its prepack step builds the
// prebuilt binary); npm's report of the tarball.
function pack(dir) {
  const out = execFileSync(process.execPath, [npmCli(), 'pack', '--json', '--pack-destination', dir], {
    cwd: ROOT,
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const packed = JSON.parse(out)[0];
  return { ...packed, tarball: path.join(dir, packed.filename) };
}

// The environment of a user without build tools, with its PATH in `dir`/bin.
// `withTools` adds this machine's PATH after it.
function userEnv(dir) {
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  const npm = npmCli();
  const links = {
    node: process.execPath,
    npm,
    npx: path.join(path.dirname(npm), 'npx-cli.js'),
    sh: '/bin/sh',
  };
  for (const [name, target] of Object.entries(links)) fs.symlinkSync(target, path.join(bin, name));
  const env = { PATH: bin, HOME: os.homedir(), LANG: 'C.UTF-8' };
  for (const key of ['npm_config_cache', 'npm_config_registry']) {
    if (process.env[key]) env[key] = process.env[key];
  }
  const withTools = { ...env, PATH: `${bin}${path.delimiter}${process.env.PATH}` };
  return { env, withTools };
}

// A new empty project at `dir`.
function newProject(dir) {
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'package.json'), '{ "name": "user-project", "private": true }\n');
  return dir;
}

function run(dir, env, command, ...args) {
  return spawnSync(command, args, { cwd: dir, env, encoding: 'utf8' });
}

// `npm install <tarball>` in `dir`, from the npm cache where it can.
function install(dir, env, tarball, ...flags) {
  return run(dir, env, 'npm', 'install', tarball, '--prefer-offline', '--no-audit', '--no-fund', '--foreground-scripts', ...flags);
}

module.exports = { pack, userEnv, newProject, run, install };

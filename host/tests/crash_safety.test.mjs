// Crash safety of the files the host replaces: a process killed with SIGKILL at a random moment of a
// save leaves a file the program reads as the old or the new version, never as defaults or damaged; with
// the disk full a save fails with its error and the old file stays readable. The saves run in
// lumivar_save_probe, which calls the program's own writer and judges the file with its own reader.
//
// CRASH_SAVES sets the number of kills per file: 40 by default, 200 in `make crash-safety`.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, openSync, writeSync, closeSync, existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { hostBinary } from './helpers/host.mjs';

const probe = path.join(path.dirname(hostBinary), 'lumivar_save_probe');
const KILLS = Number(process.env.CRASH_SAVES || 40);

// The files under test, by the probe's writer name, with the file name the host gives them.
const WRITERS = [
  ['config', 'integration-config.json'],
  ['operator-state', 'operator-state.json'],
];

/** A scratch home: the file's folder and the per-user folder that holds the protection key. */
function scratch() {
  const root = mkdtempSync(path.join(os.tmpdir(), 'lumivar-crash-'));
  mkdirSync(path.join(root, 'localappdata'));
  return { root, env: { ...process.env, LOCALAPPDATA: path.join(root, 'localappdata'), TMPDIR: root } };
}

function runProbe(home, ...args) {
  const r = spawnSync(probe, args, { env: home.env, encoding: 'utf8' });
  return { code: r.status, out: r.stdout.trim(), err: r.stderr };
}

// Save loops still running: a failed assertion must not leave one saving forever (the test run would
// never end), so each test kills what it started on every way out.
const runningLoops = new Set();
function killLoops() {
  for (const proc of runningLoops) proc.kill('SIGKILL');
  runningLoops.clear();
}
process.on('exit', killLoops);

/** Starts a save loop; resolves with what the file held at its start once the loop is saving. */
function startLoop(home, writer, file) {
  const proc = spawn(probe, [writer, file, 'loop'], { env: home.env, stdio: ['ignore', 'pipe', 'pipe'] });
  runningLoops.add(proc);
  proc.on('exit', () => runningLoops.delete(proc));
  let out = '';
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal })));
  const started = new Promise((resolve, reject) => {
    proc.stdout.on('data', (d) => {
      out += d;
      const lines = out.split('\n');
      if (lines.includes('saving')) resolve(lines[0]);
    });
    exited.then(({ code }) => reject(new Error(`save loop ended with ${code}: ${out}`)));
  });
  return { proc, started, exited };
}

/** Leftover temporary files of interrupted saves in the file's folder. */
function leftovers(file) {
  const name = path.basename(file);
  return readdirSync(path.dirname(file)).filter((f) => f.startsWith(`${name}.`) && !f.endsWith('.bak'));
}

for (const [writer, fileName] of WRITERS) {
  test(`${writer}: ${KILLS} kills at random moments of saves each leave the old or the new version`, async () => {
    const home = scratch();
    const dir = path.join(home.root, 'data');
    const file = path.join(dir, fileName);
    try {
      assert.equal(runProbe(home, writer, file, 'save', '0').out, 'saved');
      const seen = { 0: 0, 1: 0 };
      let interrupted = 0;
      let backupOnly = 0;
      for (let i = 0; i < KILLS; i += 1) {
        const loop = startLoop(home, writer, file);
        const before = await loop.started;
        // The first answer of each loop is the verdict on the file the previous kill left.
        assert.match(before, /^[01]$/, `after kill ${i} the file read as "${before}"`);
        seen[before] += 1;
        // Kill somewhere in the first saves: right away, or after a few of them.
        await new Promise((resolve) => setTimeout(resolve, Math.random() * 25));
        loop.proc.kill('SIGKILL');
        const { signal } = await loop.exited;
        assert.equal(signal, 'SIGKILL');
        const left = leftovers(file);
        if (left.length > 0) interrupted += 1;
        // Cut between its two renames: the old version is only in ".bak", and the reader takes it.
        if (!existsSync(file) && existsSync(`${file}.bak`)) backupOnly += 1;
        for (const f of left) rmSync(path.join(dir, f));
      }
      const last = runProbe(home, writer, file, 'read').out;
      assert.match(last, /^[01]$/, `after the last kill the file read as "${last}"`);
      seen[last] += 1;
      console.log(
        `${writer}: ${KILLS} of ${KILLS} kills left the old or the new version (${seen[0]} and ${seen[1]} ` +
          `reads of each); ${interrupted} kills landed inside a save (its temporary file left behind), ` +
          `${backupOnly} between its renames (only ".bak" left)`,
      );
    } finally {
      killLoops();
      rmSync(home.root, { recursive: true, force: true });
    }
  });

  test(`${writer}: killed at each rename of a save, the file reads as the old or the new version`, (t) => {
    if (spawnSync('strace', ['-V']).status !== 0) {
      t.skip('strace is not installed');
      return;
    }
    const home = scratch();
    const file = path.join(home.root, 'data', fileName);
    const trace = path.join(home.root, 'renames.trace');
    const renames = ['rename', 'renameat', 'renameat2'];
    try {
      assert.equal(runProbe(home, writer, file, 'save', '0').out, 'saved');
      // The renames one save makes over an existing file, in order, as the kernel sees them.
      spawnSync('strace', ['-f', '-qq', '-o', trace, '-e', `trace=${renames.join(',')}`, probe, writer, file, 'save', '1'], { env: home.env });
      const calls = readFileSync(trace, 'utf8')
        .split('\n')
        .map((line) => line.match(/^(?:\d+\s+)?(rename\w*)\(/)?.[1])
        .filter(Boolean);
      assert.ok(calls.length > 0, 'a save renames its new file into place');
      // Each in turn: back to the old version, then a save killed as it makes that rename. The
      // moments between two renames are those a random kill rarely hits.
      const nth = {};
      for (const name of calls) {
        nth[name] = (nth[name] ?? 0) + 1;
        const what = `killed at ${name} number ${nth[name]} of ${calls.join(', ')}`;
        assert.equal(runProbe(home, writer, file, 'save', '0').out, 'saved', what);
        const killed = spawnSync(
          'strace',
          ['-f', '-qq', '-o', '/dev/null', '-e', `inject=${name}:signal=KILL:when=${nth[name]}`, probe, writer, file, 'save', '1'],
          { env: home.env, encoding: 'utf8' },
        );
        assert.doesNotMatch(killed.stdout, /saved/, `${what}: the save was not cut`);
        assert.match(runProbe(home, writer, file, 'read').out, /^[01]$/, what);
        for (const f of leftovers(file)) rmSync(path.join(path.dirname(file), f));
      }
    } finally {
      rmSync(home.root, { recursive: true, force: true });
    }
  });

  test(`${writer}: with the disk full a save fails with its error and the old file stays readable`, (t) => {
    const home = scratch();
    const mnt = path.join(home.root, 'small-disk');
    mkdirSync(mnt);
    const mount = spawnSync('mount', ['-t', 'tmpfs', '-o', 'size=256k,mode=0700', 'tmpfs', mnt], { encoding: 'utf8' });
    if (mount.status !== 0) {
      rmSync(home.root, { recursive: true, force: true });
      t.skip(`a small tmpfs cannot be mounted here (${(mount.stderr || mount.error?.message || '').trim()})`);
      return;
    }
    const file = path.join(mnt, 'data', fileName);
    try {
      assert.equal(runProbe(home, writer, file, 'save', '0').out, 'saved');
      // Fill what is left of the disk.
      const fd = openSync(path.join(mnt, 'filler'), 'w');
      const block = Buffer.alloc(4096, 0x55);
      try {
        for (;;) writeSync(fd, block);
      } catch (err) {
        assert.equal(err.code, 'ENOSPC');
      } finally {
        closeSync(fd);
      }
      const failed = runProbe(home, writer, file, 'save', '1');
      assert.equal(failed.code, 1);
      assert.match(failed.out, /^error: .*No space left on device/);
      assert.equal(runProbe(home, writer, file, 'read').out, '0');
      assert.deepEqual(leftovers(file), [], 'a failed save removes its temporary file');
      // Once there is room again the next save goes through.
      rmSync(path.join(mnt, 'filler'));
      assert.equal(runProbe(home, writer, file, 'save', '1').out, 'saved');
      assert.equal(runProbe(home, writer, file, 'read').out, '1');
    } finally {
      spawnSync('umount', [mnt]);
      if (!existsSync(path.join(mnt, 'data'))) rmSync(home.root, { recursive: true, force: true });
    }
  });
}

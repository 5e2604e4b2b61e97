// The Debian package as an operator gets it: packed by cpack from the build tree, checked by the Debian
// tools, unpacked into a temporary root (nothing is installed on this machine) and started through its
// /usr/bin link with a temporary home and XDG folders.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmodSync, existsSync, lstatSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, realpathSync, rmSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { gunzipSync } from 'node:zlib';
import { makeHome, freePort, startHost, repoRoot } from './helpers/host.mjs';
import { startXvfb, absentDisplay } from './helpers/xvfb.mjs';
import { waitFor, scaled, HANG_MS } from './helpers/wait.mjs';

const run = promisify(execFile);
const buildDir = path.join(repoRoot, 'build');
const version = readFileSync(path.join(repoRoot, 'CMakeLists.txt'), 'utf8').match(/project\(lumivar VERSION ([\d.]+)/)[1];
const debName = `ORVEX_Lumivar_Setup_v${version}.deb`;

let work;
let deb;
let root;
let program;
let helpers;

before(async () => {
  work = mkdtempSync(path.join(os.tmpdir(), 'lumivar-package-'));
  // Packs what the build tree holds; the package's own folder keeps cpack's scratch files out of build/.
  await run('cpack', ['-G', 'DEB', '--config', path.join(buildDir, 'CPackConfig.cmake'), '-B', work], { maxBuffer: 1 << 24 });
  deb = path.join(work, debName);
  root = path.join(work, 'root');
  await run('dpkg-deb', ['-x', deb, root]);
  program = path.join(root, 'usr', 'bin', 'lumivar');
  helpers = path.join(root, 'usr', 'lib', 'lumivar');
});

after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

/** Every file and link below `dir`, relative to it, sorted. */
function tree(dir, prefix = '') {
  return readdirSync(dir, { withFileTypes: true })
    .flatMap((e) => (e.isDirectory() ? tree(path.join(dir, e.name), `${prefix}${e.name}/`) : [`${prefix}${e.name}`]))
    .sort();
}

/** A home as a desktop session has it: HOME and the XDG folders, none of the Windows variables. */
function desktopHome() {
  const home = makeHome();
  const xdg = {
    XDG_CONFIG_HOME: path.join(home.root, 'config'),
    XDG_DATA_HOME: path.join(home.root, 'data'),
    XDG_CACHE_HOME: path.join(home.root, 'cache'),
    XDG_RUNTIME_DIR: path.join(home.root, 'run'),
  };
  mkdirSync(xdg.XDG_RUNTIME_DIR, { mode: 0o700 });
  Object.assign(home.env, xdg, { TMPDIR: undefined, APPDATA: undefined, LOCALAPPDATA: undefined });
  home.configPath = path.join(xdg.XDG_CONFIG_HOME, 'ORVEXLumivar', 'integration-config.json');
  // The web view's helper processes may still be writing their caches for a moment after the program
  // ended: removal retries.
  home.cleanup = () => rmSync(home.root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  return home;
}

/** The home's environment for a helper script run directly (unset variables left out). */
function envOf(home, extra = {}) {
  const env = { ...home.env, ...extra };
  for (const [k, v] of Object.entries(env)) if (v === undefined) delete env[k];
  return env;
}

test('the package: its files, its computed dependencies, lintian and the desktop entry', async () => {
  assert.ok(existsSync(deb), `${debName} was written`);
  const info = (await run('dpkg-deb', ['--info', deb])).stdout;
  const field = (name) => info.match(new RegExp(`^ ${name}: (.*)$`, 'm'))?.[1];
  assert.equal(field('Package'), 'lumivar');
  assert.equal(field('Version'), version);
  assert.equal(field('Section'), 'hamradio');
  assert.equal(field('Recommends'), 'chromium');
  // Computed by dpkg-shlibdeps from the program and the plug-in: versioned library packages, with
  // xdg-utils beside them.
  const depends = field('Depends').split(/,\s*/);
  for (const lib of ['libc6', 'libstdc\\+\\+6', 'libcurl4', 'libssl3', 'libwebkit2gtk-4\\.1-0', 'libgtk-3-0']) {
    assert.ok(depends.some((d) => new RegExp(`^${lib} \\(>= [^)]+\\)$`).test(d)), `Depends names ${lib}: ${depends}`);
  }
  assert.ok(depends.includes('xdg-utils'));
  assert.ok(depends.includes('hamradio-files'), 'the country file comes from hamradio-files');

  const icons = ['scalable/apps/lumivar.svg', ...[16, 22, 24, 32, 48, 64, 128, 256].map((s) => `${s}x${s}/apps/lumivar.png`)];
  assert.deepEqual(
    tree(root),
    [
      'usr/bin/lumivar',
      'usr/lib/lumivar/launch-diagnostic-browser',
      'usr/lib/lumivar/lumivar',
      'usr/lib/lumivar/lumivar-gui.so',
      'usr/lib/lumivar/open-diagnostic-log',
      'usr/share/applications/lumivar.desktop',
      ...icons.map((i) => `usr/share/icons/hicolor/${i}`),
      'usr/share/doc/lumivar/changelog.gz',
      'usr/share/doc/lumivar/copyright',
      'usr/share/lintian/overrides/lumivar',
      'usr/share/man/man1/lumivar.1.gz',
    ].sort(),
  );
  assert.equal(readlinkSync(program), '../lib/lumivar/lumivar');
  // apt announces Installed-Size as the disk space an install takes: the files' own sizes, with the
  // /usr/bin link counted as a link and not as a second copy of the program.
  const fileKiB = tree(root).reduce((sum, rel) => sum + Math.ceil(lstatSync(path.join(root, rel)).size / 1024), 0);
  const installedKiB = Number(field('Installed-Size'));
  assert.ok(installedKiB >= fileKiB && installedKiB < fileKiB + 100, `Installed-Size ${installedKiB} KiB for ${fileKiB} KiB of files`);
  const mode = (rel) => (statSync(path.join(helpers, rel)).mode & 0o777).toString(8);
  assert.deepEqual(['lumivar', 'lumivar-gui.so', 'launch-diagnostic-browser', 'open-diagnostic-log'].map(mode), ['755', '644', '755', '755']);
  const changelog = gunzipSync(readFileSync(path.join(root, 'usr/share/doc/lumivar/changelog.gz'))).toString();
  assert.match(changelog, new RegExp(`^lumivar \\(${version.replaceAll('.', '\\.')}\\) `));

  // Each override says why, in a comment right above it.
  const overrides = readFileSync(path.join(root, 'usr/share/lintian/overrides/lumivar'), 'utf8').split('\n');
  overrides.forEach((line, i) => {
    if (line.trim() && !line.startsWith('#')) assert.match(overrides[i - 1] ?? '', /^# \S/, `reason for "${line}"`);
  });
  const lintian = await run('lintian', ['--fail-on', 'error', '--no-tag-display-limit', deb], { maxBuffer: 1 << 24 }).catch((e) => e);
  assert.doesNotMatch(`${lintian.stdout}`, /^E: /m);
  assert.equal(lintian.code ?? 0, 0, `${lintian.stdout}${lintian.stderr}`);

  const desktop = path.join(root, 'usr/share/applications/lumivar.desktop');
  const validate = await run('desktop-file-validate', [desktop]).catch((e) => e);
  assert.equal(`${validate.stdout}${validate.stderr ?? ''}`, '');
  // Every action starts something the package brings: the program through its link, or a helper.
  const text = readFileSync(desktop, 'utf8');
  assert.deepEqual(text.match(/^Name=.*$/gm).slice(1), [
    'Name=Integration Mode',
    'Name=LAN Mode',
    'Name=Safe Mode',
    'Name=Local / Offline Mode',
    'Name=Diagnostic Browser',
    'Name=Open Diagnostic Log',
  ]);
  for (const [, command] of text.matchAll(/^Exec=(\S+)/gm)) {
    const target = command.startsWith('/') ? path.join(root, command) : path.join(root, 'usr/bin', command);
    assert.ok(statSync(target).mode & 0o111, `${command} is in the package and runs`);
  }
});

test('the unpacked program starts through its /usr/bin link in Safe Mode with XDG folders', async () => {
  const home = desktopHome();
  home.writeConfig({ port: await freePort() });
  const host = startHost(home, { binary: program, args: ['--safe'] });
  try {
    await host.ready;
    assert.ok(host.port, `started: ${host.stderr}`);
    const ready = await fetch(`${host.base}/api/ready`);
    assert.ok(ready.ok, `/api/ready answers ${ready.status}`);
    assert.equal(ready.headers.get('x-orvex-version'), version);
    assert.equal((await (await fetch(`${host.base}/api/version`)).json()).base_version, version);
    // The link was followed: the program runs from its private folder, where its plug-in lies.
    assert.equal(realpathSync(`/proc/${host.proc.pid}/exe`), path.join(realpathSync(helpers), 'lumivar'));
    assert.match(readFileSync(path.join(home.env.XDG_RUNTIME_DIR, 'ORVEX_Lumivar.log'), 'utf8'), /mode=safe/);
  } finally {
    await host.stop();
    home.cleanup();
  }
});

test('under Xvfb the unpacked plug-in opens the native window with the icon of the theme', async () => {
  const xvfb = await startXvfb();
  const home = desktopHome();
  home.writeConfig({ port: await freePort() });
  // The unpacked share folder first, as an installed package's /usr/share is for the desktop.
  // The window's own 15-s limit on its first navigation moved out of reach: a loaded machine may take
  // longer to load the page, and the package is under test here, not the machine's speed.
  const env = {
    DISPLAY: xvfb.display,
    XDG_DATA_DIRS: `${path.join(root, 'usr', 'share')}:/usr/share`,
    LUMIVAR_TEST_TIMINGS: `navigation=${scaled(HANG_MS)}`,
  };
  const host = startHost(home, { binary: program, args: ['--safe'], browserMode: 'webview2', env });
  const log = () => readFileSync(path.join(home.env.XDG_RUNTIME_DIR, 'ORVEX_Lumivar.log'), 'utf8');
  try {
    await host.ready;
    await waitFor(() => /native WebView2 navigation completed successfully/.test(log()), HANG_MS, 'the first navigation');
    const maps = readFileSync(`/proc/${host.proc.pid}/maps`, 'utf8');
    assert.ok(maps.includes(path.join(realpathSync(helpers), 'lumivar-gui.so')), 'the unpacked plug-in is loaded');
    assert.doesNotMatch(log(), /icon not found|could not load native window icon/);
    // The window itself: its class names the desktop entry, and the theme's icon images are on it.
    const windows = (await run('xwininfo', ['-display', xvfb.display, '-root', '-tree'])).stdout;
    const id = windows.match(/^\s*(0x[0-9a-f]+) .*\("lumivar" "Lumivar"\)/m)?.[1];
    assert.ok(id, `a window of class lumivar:\n${windows}`);
    const icon = (await run('xprop', ['-display', xvfb.display, '-id', id, '_NET_WM_ICON'], { maxBuffer: 1 << 26 })).stdout;
    assert.match(icon, /^_NET_WM_ICON\(CARDINAL\) = /);
    host.proc.kill('SIGTERM');
    assert.equal(await host.exited, 0);
    assert.match(log(), /native WebView2 operator window closed/);
  } finally {
    await host.stop();
    await xvfb.stop();
    home.cleanup();
  }
});

test('the diagnostic helpers: the browser launcher, and the messages that name it', async () => {
  const home = desktopHome();
  const calls = home.fakeProgram('xdg-open');
  home.writeConfig({ port: await freePort() });
  // The launcher starts the program (by exec, so this is its process) with the default browser.
  // A display (it is never opened) makes the program launch a browser rather than print the address.
  const host = startHost(home, {
    binary: path.join(helpers, 'launch-diagnostic-browser'),
    args: ['--safe'],
    browserMode: undefined,
    env: { DISPLAY: absentDisplay(home.root) },
  });
  try {
    await host.ready;
    await waitFor(() => existsSync(calls), HANG_MS, 'the default browser asked to open the page');
    assert.equal(readFileSync(calls, 'utf8').trim(), host.url);
  } finally {
    await host.stop();
  }
  // Where the native window cannot start, the operator is told the launcher's installed path.
  const failed = startHost(home, { binary: program, browserMode: 'webview2', env: { DISPLAY: absentDisplay(home.root) } });
  assert.equal(await failed.exited, 0);
  assert.ok(
    failed.stderr.includes(`Use ${realpathSync(helpers)}/launch-diagnostic-browser only to collect diagnostics`),
    failed.stderr,
  );
  home.cleanup();
});

test('open-diagnostic-log finds the log where the program writes it', async () => {
  // Each case: the folders the session has; the log must be found wherever the program put it.
  const cases = [
    { name: 'TMPDIR', setup: (h) => ({ TMPDIR: path.join(h.root, 'tmp') }) },
    { name: 'a private runtime folder', setup: () => ({}) },
    {
      name: 'a runtime folder others may enter',
      setup: (h) => {
        chmodSync(h.env.XDG_RUNTIME_DIR, 0o755);
        return {};
      },
    },
    { name: 'no runtime folder', setup: () => ({ XDG_RUNTIME_DIR: undefined }) },
  ];
  for (const c of cases) {
    const home = desktopHome();
    Object.assign(home.env, c.setup(home));
    const calls = home.fakeProgram('xdg-open');
    home.writeConfig({ port: await freePort() });
    const host = startHost(home, { binary: program, args: ['--safe'] });
    await host.ready;
    await host.stop();
    const { stdout } = await run(path.join(helpers, 'open-diagnostic-log'), [], { env: envOf(home) });
    const log = stdout.trim();
    assert.match(readFileSync(log, 'utf8'), /starting ORVEX Lumivar .* mode=safe/, c.name);
    assert.equal(readFileSync(calls, 'utf8').trim(), log, c.name);
    home.cleanup();
  }
  // Before the program has ever run there is nothing to open, and the helper says where it looked.
  const home = desktopHome();
  const missing = await run(path.join(helpers, 'open-diagnostic-log'), [], { env: envOf(home) }).catch((e) => e);
  assert.equal(missing.code, 1);
  assert.match(missing.stderr, /no diagnostic log at .*\/run\/ORVEX_Lumivar\.log yet/);
  home.cleanup();
});

// The page's halves of shack-network access, the portable workspace copy and updates, without a
// browser: the adapter selector's entries, the LAN status sentence, the portable writer's debounce and
// unload flush, and the lines the update card shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { adapterChoices, lanStatusNotice } from '../src/integrationSettings/networkAdapters.js';
import { createPortableState, PORTABLE_STATE_DELAY_MS } from '../src/shell/portableState.js';
import { updateCheckText, updateDownloadText } from '../src/update/updateText.js';

test('adapter selector: local entry first, recommended marked, the saved address kept', () => {
  const reply = {
    adapters: [
      { name: 'eth0', address: '192.168.1.20', private: true, recommended: true },
      { name: 'wlan0', address: '10.0.0.7', private: true, recommended: false },
    ],
    configured: '[10.0.0.7]',
  };
  assert.deepEqual(adapterChoices(reply, {}), {
    options: [
      { value: '127.0.0.1', label: 'Local setup only' },
      { value: '192.168.1.20', label: 'eth0 — 192.168.1.20 (recommended)' },
      { value: '10.0.0.7', label: 'wlan0 — 10.0.0.7' },
    ],
    selected: '10.0.0.7',
  });
  const cases = [
    // [configured, bind_address, selected, extra entry]
    ['', '', '127.0.0.1', null],
    ['', '192.168.1.20', '192.168.1.20', null],
    ['127.0.0.1', '', '127.0.0.1', null],
    ['0.0.0.0', '', '127.0.0.1', null],
    // A laptop off its network: the saved adapter stays chosen and says why it is not in the list.
    ['172.16.9.9', '', '172.16.9.9', '172.16.9.9 (not active on this computer)'],
  ];
  for (const [configured, bind, selected, extra] of cases) {
    const got = adapterChoices({ adapters: reply.adapters, configured }, { bind_address: bind });
    assert.equal(got.selected, selected, configured);
    assert.equal(got.options.length, extra ? 4 : 3, configured);
    if (extra) assert.equal(got.options.at(-1).label, extra);
  }
  assert.deepEqual(adapterChoices(null, { bind_address: '192.168.1.20' }), {
    options: [{ value: '127.0.0.1', label: 'Local setup only (adapter list unavailable)' }],
    selected: '127.0.0.1',
  });
  assert.equal(adapterChoices({ adapters: null, configured: '' }, {}).options.length, 1);
});

test('LAN status: active, enabled but not active (with the reason), or off', () => {
  assert.deepEqual(lanStatusNotice({ remote_ready: true, remote_bind: '192.168.1.20:17835' }, {}, null), {
    kind: 'good',
    text: 'Authenticated shack-network access is active at http://192.168.1.20:17835. Local operation remains available on this computer.',
  });
  const on = { allow_shack_network: true };
  const why = 'Saved shack-network address 192.168.1.20 is not active on this computer.';
  assert.deepEqual(lanStatusNotice({ remote_ready: false, warning: why }, on, null), {
    kind: 'warn', text: `Shack-network access is enabled but not active. ${why}`,
  });
  assert.equal(lanStatusNotice({ remote_ready: false, warning: '' }, on, { lan_warning: 'from status' }).text,
    'Shack-network access is enabled but not active. from status');
  assert.equal(lanStatusNotice(null, on, null).text,
    'Shack-network access is enabled but not active. Select an active adapter, enter a station token, and save settings.');
  assert.deepEqual(lanStatusNotice({ remote_ready: false }, { allow_shack_network: false }, null), {
    kind: '', text: 'Shack-network access is off. Local operation and enabled online services remain available.',
  });
});

/** A writer over a fake clock and a recording fetch; `reply` is what GET /api/operator-state answers. */
function fakeWriter(reply, protocol = 'http:') {
  const posts = [];
  const applied = [];
  const stored = new Map();
  let now = 0;
  const timers = new Map();
  let nextId = 1;
  const writer = createPortableState({
    location: { protocol },
    storage: () => ({ setItem: (k, v) => stored.set(k, v) }),
    apply: (snap) => applied.push(snap),
    setTimer: (fn, ms) => {
      timers.set(nextId, { fn, at: now + ms });
      return nextId++;
    },
    clearTimer: (id) => timers.delete(id),
    fetchFn: async (path, init = {}) => {
      if (init.method === 'POST') {
        posts.push({ at: now, body: JSON.parse(init.body), keepalive: init.keepalive });
        return { ok: true, status: 200 };
      }
      return { ok: true, status: 200, json: async () => reply };
    },
  });
  const advance = async (ms) => {
    now += ms;
    for (const [id, t] of [...timers]) {
      if (t.at <= now) {
        timers.delete(id);
        t.fn();
      }
    }
    await new Promise((r) => setImmediate(r));
  };
  return { writer, posts, applied, stored, advance };
}

test('portable writer: the host copy wins at start-up; ten quick changes make one POST 180 ms after the last', async () => {
  const snap = { dxCall: 'K1PORT' };
  const w = fakeWriter({ portable: true, state: snap });
  await w.writer.load();
  assert.deepEqual(w.applied, [snap]);
  assert.deepEqual([...w.stored], [['orvex-lumivar-v042', JSON.stringify(snap)]]);

  for (let i = 0; i < 10; i++) {
    w.writer.schedule({ n: i });
    await w.advance(10);
  }
  await w.advance(PORTABLE_STATE_DELAY_MS - 11);
  assert.equal(w.posts.length, 0);
  await w.advance(1);
  assert.deepEqual(w.posts, [{ at: 90 + PORTABLE_STATE_DELAY_MS, body: { n: 9 }, keepalive: false }]);

  // Unload: what is pending goes at once, with keep-alive; nothing is sent twice.
  w.writer.schedule({ n: 10 });
  await w.writer.flush(true);
  await w.advance(1000);
  assert.deepEqual(w.posts.slice(1).map((p) => [p.body, p.keepalive]), [[{ n: 10 }, true]]);
  await w.writer.flush(true);
  assert.equal(w.posts.length, 2);
});

test('portable writer: off, or a page opened from disk, never posts; a non-object state is not restored', async () => {
  for (const [reply, protocol] of [[{ portable: false }, 'http:'], [{ portable: true, state: null }, 'file:']]) {
    const w = fakeWriter(reply, protocol);
    await w.writer.load();
    w.writer.schedule({ a: 1 });
    await w.advance(1000);
    await w.writer.flush(true);
    assert.deepEqual([w.posts, w.applied], [[], []], protocol);
  }
  const arr = fakeWriter({ portable: true, state: [1, 2] });
  await arr.writer.load();
  assert.deepEqual(arr.applied, []);
  assert.equal(arr.writer.isActive(), true);
});

test('update card lines after a check and a verified download', () => {
  const reply = {
    current_version: '1.3.74',
    available: true,
    manifest: { version: '1.4.0', size_bytes: 1048576, sha256: 'ab'.repeat(32), notes: 'Faster', installer_url: 'https://x' },
    verification: 'Installer will be accepted only when its SHA-256 checksum matches this manifest.',
  };
  assert.equal(updateCheckText(reply, 'en-US'), [
    'Installed version: 1.3.74', 'Manifest version: 1.4.0', 'Update available: Yes', 'Installer size: 1,048,576 bytes',
    'Notes: Faster', `SHA-256: ${'ab'.repeat(32)}`, reply.verification,
  ].join('\n'));
  assert.equal(updateCheckText({ current_version: '1.3.74', available: false, manifest: {} }, 'en-US'),
    'Installed version: 1.3.74\nManifest version: Unknown\nUpdate available: No\nSHA-256: Missing');
  assert.equal(updateDownloadText({ path: '/u/ORVEX_Lumivar_Setup_v1.4.0.deb', size_bytes: 2048, sha256: 'cd' }, 'en-US'),
    'Verified download complete.\nPath: /u/ORVEX_Lumivar_Setup_v1.4.0.deb\nSize: 2,048 bytes\nSHA-256: cd');
});

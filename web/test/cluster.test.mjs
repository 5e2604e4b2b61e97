// The cluster viewer without a page: spot records from the host's events, what is kept across polls,
// the filters, the texts it shows, the connect request and the settings form's cluster fields.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  clusterMaxAgeMinutes, filteredClusterSpots, inferSpotMode, mergeClusterSpots, normalizeClusterSpot,
} from '../src/cluster/clusterSpots.js';
import { forgetClusterSpots, showReceivedSpots, takeClusterEvent, updateClusterSpotsFromEvents } from '../src/cluster/clusterStore.js';
import { clusterBadge, spotCopyText, spotFreshness, spotAgeText, spotRowsHtml } from '../src/cluster/spotFormat.js';
import { BAD_ENDPOINT_TEXT, MODULE_DISABLED_TEXT, clusterConnectRequest } from '../src/cluster/clusterConnection.js';
import { clusterSettingsProblem } from '../src/integrationSettings/collectConfig.js';
import { fillFields, readFields } from '../src/integrationSettings/formFields.js';
import { state } from '../src/state/state.js';

const NOW = Date.parse('2025-06-21T12:40:00Z');

/** A "dxcluster"/"spot" event as the host writes it for a line. */
function hostSpot(line, data, time = '2025-06-21T12:34:05Z') {
  return {
    time,
    source: 'dxcluster',
    type: 'spot',
    raw: line,
    data: { spotter: 'W3LPL', comment: '', mode: 'SSB', band: '20', grid: '', spot_time: '2025-06-21T12:34:00Z', line, ...data },
  };
}

const FT8 = hostSpot('DX de W3LPL: 14074.0 JA1ABC FT8 -12 dB 1234Z FN20', {
  frequency_khz: 14074,
  dx_call: 'JA1ABC',
  comment: 'FT8 -12 dB',
  mode: 'Digital',
  grid: 'FN20',
});

test('normalise: host spots, the spotter grid kept apart, and the page reading of a bare line', () => {
  const spot = normalizeClusterSpot(FT8, NOW);
  assert.deepEqual(
    [spot.id, spot.time, spot.frequency_khz, spot.band, spot.dx_call, spot.spotter, spot.mode, spot.comment, spot.raw],
    ['2025-06-21T12:34:05Z|DX de W3LPL: 14074.0 JA1ABC FT8 -12 dB 1234Z FN20', Date.parse('2025-06-21T12:34:00Z'), 14074, '20', 'JA1ABC', 'W3LPL', 'Digital', 'FT8 -12 dB', FT8.raw],
  );
  // The grid after the time is the spotter's locator (DXSpider set/dxgrid and the other node families).
  assert.deepEqual([spot.grid, spot.spotter_grid], ['', 'FN20']);

  // A VHF propagation report names both ends: spotter first, then the spotted station.
  const sixMetre = normalizeClusterSpot(
    hostSpot('DX de SP9HVV: 50313.0 EA8DBM JO90<ES>IL18 FT8 1810Z', { frequency_khz: 50313, dx_call: 'EA8DBM', comment: 'JO90<ES>IL18 FT8', mode: 'Digital', band: '6' }),
    NOW,
  );
  assert.deepEqual([sixMetre.grid, sixMetre.spotter_grid, sixMetre.band, sixMetre.grid_source], ['IL18', 'JO90', '6', 'Propagation report in the spot comment']);

  // Members the host never sends, as another producer might: location object, explicit DX grid.
  const located = normalizeClusterSpot(
    { time: 'x', source: 'dxcluster', type: 'line', data: { freq_khz: '7,030.5', call: 've3abc', gridsquare: 'fn03', location: { lat: 95, lon: 10, city: 'Toronto', confidence: 'High' } } },
    NOW,
  );
  assert.deepEqual(
    [located.frequency_khz, located.dx_call, located.grid, located.spotter_grid, located.band, located.mode, located.qth, located.latitude, located.location_confidence, located.time],
    [7030.5, 'VE3ABC', 'FN03', '', '40', 'Unknown', 'Toronto', null, 'High', NOW],
  );

  // Without frequency or call in the data the raw announcement is read by the page's own pattern.
  const bare = normalizeClusterSpot({ time: '2025-06-21T12:39:00Z', source: 'dxcluster', type: 'spot', raw: 'dx de EA5WU-#:  14,025.0  k1abc  CW 15 dB 22 WPM CQ 1239Z', data: {} }, NOW);
  assert.deepEqual(
    [bare.spotter, bare.frequency_khz, bare.dx_call, bare.comment, bare.mode, bare.band, bare.time],
    ['EA5WU-#', 14025, 'K1ABC', 'CW 15 dB 22 WPM CQ 1239Z', 'CW', '20', Date.parse('2025-06-21T12:39:00Z')],
  );

  for (const notSpot of [
    { source: 'dxcluster', type: 'spot', raw: 'Hello K1ABC, this is DXSpider', data: { line: 'Hello K1ABC, this is DXSpider' } },
    { source: 'dxcluster', type: 'spot', raw: 'DX de W3LPL: 0 JA1ABC 1234Z', data: { frequency_khz: 0, dx_call: 'JA1ABC' } },
    { source: 'dxcluster', type: 'spot', data: { frequency_khz: 14074, dx_call: '  ' } },
    null,
  ]) {
    assert.equal(normalizeClusterSpot(notSpot, NOW), null, JSON.stringify(notSpot));
  }
});

test('mode of a spot that arrived without one', () => {
  const cases = [
    [14074, 'ft8 -12', 'Digital'],
    [7030, 'cw 22 wpm', 'CW'],
    [7030, 'CWOPS', 'Unknown'],
    [3790, 'TEAM contest', 'Unknown'],
    [3790, 'am net', 'AM'],
    [14200, 'USB pileup', 'SSB'],
    [50313, '', 'FM'],
    [14250, '', 'Unknown'],
  ];
  for (const [khz, comment, want] of cases) assert.equal(inferSpotMode(khz, comment), want, `${khz} ${comment}`);
});

test('spots survive polls without them; age, cap, clear and enrichment', () => {
  state.settings = {};
  state.clusterSpots = [];
  state.selectedClusterSpot = null;
  state.clusterIgnoreBefore = 0;
  state.clusterPaused = false;
  forgetClusterSpots();
  const at = (minutesAgo, i) => {
    const t = new Date(NOW - minutesAgo * 60000).toISOString();
    return hostSpot(`DX de W3LPL: 14025.0 K${i}AB CW 1234Z`, { frequency_khz: 14025, dx_call: `K${i}AB`, spot_time: t }, t);
  };
  // Poll 1 brings three spots; polls 2 and 3 only other sources' events (a busy GPS): nothing to take.
  for (const e of [at(30, 1), at(10, 2), at(1, 3)]) takeClusterEvent(e);
  updateClusterSpotsFromEvents({ nowMs: NOW, maxAgeMinutes: 20 });
  updateClusterSpotsFromEvents({ nowMs: NOW + 5000, maxAgeMinutes: 20 });
  updateClusterSpotsFromEvents({ nowMs: NOW + 10000, maxAgeMinutes: 20 });
  assert.deepEqual(state.clusterSpots.map((s) => s.dx_call), ['K3AB', 'K2AB']);

  // A callbook look-up fills the selected spot; the same event seen again keeps what it found.
  state.selectedClusterSpot = state.clusterSpots[1];
  state.selectedClusterSpot.qth = 'Boston';
  takeClusterEvent(at(10, 2));
  updateClusterSpotsFromEvents({ nowMs: NOW, maxAgeMinutes: 20 });
  assert.equal(state.clusterSpots.find((s) => s.dx_call === 'K2AB').qth, 'Boston');
  assert.equal(state.selectedClusterSpot, state.clusterSpots[1]);

  // Paused: the list on screen holds still, new spots wait and appear on resuming.
  state.clusterPaused = true;
  takeClusterEvent(at(0, 4));
  updateClusterSpotsFromEvents({ nowMs: NOW, maxAgeMinutes: 20 });
  assert.equal(state.clusterSpots.length, 2);
  state.clusterPaused = false;
  showReceivedSpots();
  assert.deepEqual(state.clusterSpots.map((s) => s.dx_call), ['K4AB', 'K3AB', 'K2AB']);

  // Spots received before a clear stay away, even those whose minute-only spot time is later.
  state.clusterIgnoreBefore = NOW - 30000;
  updateClusterSpotsFromEvents({ nowMs: NOW, maxAgeMinutes: 20 });
  assert.deepEqual(state.clusterSpots.map((s) => s.dx_call), ['K4AB']);
  state.clusterIgnoreBefore = 0;

  // At most the cap, newest kept.
  const many = Array.from({ length: 1200 }, (_, i) => normalizeClusterSpot(at(i / 100, i), NOW));
  const kept = mergeClusterSpots([], many, { nowMs: NOW, maxAgeMinutes: 20 });
  assert.equal(kept.length, 1000);
  assert.equal(kept[0].dx_call, 'K0AB');
  assert.equal(kept.at(-1).dx_call, 'K999AB');
});

test('filters and the maximum age', () => {
  const spots = [
    { dx_call: 'JA1ABC', spotter: 'W3LPL', comment: 'FT8 -12 dB', band: '20', mode: 'Digital', time: NOW - 60000 },
    { dx_call: 'VK9XX', spotter: 'K1TTT', comment: 'up 2', band: '40', mode: 'CW', time: NOW - 25 * 60000 },
    { dx_call: 'PY2XX', spotter: 'DL1ABC', comment: 'ja beam', band: '20', mode: 'Unknown', time: NOW - 5 * 60000 },
  ];
  const cases = [
    [{}, ['JA1ABC', 'PY2XX']],
    [{ maxAgeMinutes: 30 }, ['JA1ABC', 'VK9XX', 'PY2XX']],
    [{ band: '20', mode: 'Unknown' }, ['PY2XX']],
    [{ text: ' ja ' }, ['JA1ABC', 'PY2XX']],
    [{ text: 'k1t', maxAgeMinutes: 60 }, ['VK9XX']],
    [{ band: '15' }, []],
  ];
  for (const [filters, want] of cases) {
    assert.deepEqual(filteredClusterSpots(spots, filters, NOW).map((s) => s.dx_call), want, JSON.stringify(filters));
  }
  const ages = [['', 30, 30], ['45', 30, 45], ['', undefined, 20], ['0', 30, 30], ['0.2', '', 1], ['99999', 20, 1440], ['abc', 'x', 20]];
  for (const [field, setting, want] of ages) assert.equal(clusterMaxAgeMinutes(field, setting), want, `${field}/${setting}`);
});

test('what the viewer writes: rows, ages, copy text and badge', () => {
  const hostile = normalizeClusterSpot(
    hostSpot('DX de <b>X</b>: 14025.0 K1ABC <img src=x onerror=alert(1)> 1234Z', { frequency_khz: 14025, dx_call: 'K1ABC', spotter: '<B>X</B>', comment: '<img src=x onerror=alert(1)>' }),
    NOW,
  );
  const html = spotRowsHtml([hostile], hostile.id, NOW);
  assert.ok(!html.includes('<img') && !html.includes('<B>'), html);
  assert.ok(html.includes('&lt;img src=x onerror=alert(1)&gt;') && html.includes('class="selected"'));
  assert.match(html, /<td class="mono">12:34<\/td><td class="spot-aging">6m<\/td><td class="num mono">14025\.0 kHz<\/td><td>20 m<\/td>/);

  assert.deepEqual([0.5, 4.9, 59.9, 61, 150].map(spotAgeText), ['now', '4m', '59m', '1h', '2h']);
  assert.deepEqual([4.9, 5, 14.9, 15].map((m) => spotFreshness(m)[0]), ['New', 'Recent', 'Recent', 'Aging']);

  assert.equal(spotCopyText(hostile), hostile.raw);
  assert.equal(spotCopyText({ ...hostile, raw: '', comment: 'up 2' }), '12:34Z 14025.0 K1ABC de <B>X</B> up 2');

  const badge = (ctx) => Object.values(clusterBadge({ modeActive: true, probeOnline: true, enabled: true, connected: false, loginState: '', ...ctx }));
  assert.deepEqual(badge({ modeActive: false }), ['Offline', '']);
  assert.deepEqual(badge({ probeOnline: false }), ['Offline', 'bad']);
  assert.deepEqual(badge({ connected: true, loginState: 'operational' }), ['Operational', 'good']);
  assert.deepEqual(badge({ connected: true, loginState: 'login_sent' }), ['Connected', 'good']);
  // A live session before any probe has answered is not yet shown as connected.
  assert.deepEqual(badge({ connected: true, probeOnline: null }), ['Ready', 'warn']);
  assert.deepEqual(badge({ enabled: false }), ['Disabled', 'warn']);
});

test('connect request: fields over the saved settings, and the refusals', () => {
  const saved = {
    callsign: 'k1abc',
    dx_cluster_host: 'dxc.example.org',
    dx_cluster_port: 7300,
    dx_cluster_login_name: '',
    dx_cluster_post_login: 'set/dxgrid',
    modules: { dxcluster: { enabled: true } },
  };
  assert.deepEqual(clusterConnectRequest({ host: ' ', port: '', login: '', password: '', tls: false, postLogin: '' }, saved), {
    host: 'dxc.example.org',
    port: 7300,
    login_name: 'K1ABC',
    password: '',
    use_tls: false,
    post_login: 'set/dxgrid',
  });
  const typed = clusterConnectRequest({ host: ' node.test ', port: '7373.4', login: ' w1aw ', password: ' pw ', tls: true, postLogin: ' sh/dx 5 ' }, saved);
  assert.deepEqual(typed, { host: 'node.test', port: 7373, login_name: 'W1AW', password: ' pw ', use_tls: true, post_login: 'sh/dx 5' });
  assert.equal(clusterConnectRequest({ port: 'abc' }, { ...saved, dx_cluster_port: undefined }).port, 7373);

  const refused = [
    [{}, { ...saved, modules: {} }, false, MODULE_DISABLED_TEXT],
    [{ port: '70000' }, saved, false, BAD_ENDPOINT_TEXT],
    [{ port: '0.2' }, saved, false, BAD_ENDPOINT_TEXT],
    [{}, { ...saved, dx_cluster_host: '' }, false, BAD_ENDPOINT_TEXT],
  ];
  for (const [fields, config, ticked, message] of refused) {
    assert.throws(() => clusterConnectRequest(fields, config, ticked), { message }, JSON.stringify(fields));
  }
  // Ticked in the module table but not saved yet: the request goes out and the host decides.
  assert.equal(clusterConnectRequest({}, { ...saved, modules: {} }, true).host, 'dxc.example.org');
});

test('settings form: cluster fields, the login falling back to the call sign, and the checks', () => {
  const fields = new Map();
  const access = { get: (id) => fields.get(id), set: (id, v) => fields.set(id, v) };
  fillFields({ callsign: 'K1ABC', dx_cluster_host: 'dxc.example.org', dx_cluster_port: 0, dx_cluster_use_tls: true, dx_cluster_password_saved: true }, access);
  assert.deepEqual(
    ['clusterHost', 'clusterPort', 'clusterLoginName', 'clusterPassword', 'clusterUseTLS'].map((id) => fields.get(id)),
    ['dxc.example.org', '7373', 'K1ABC', '', true],
  );
  fields.set('clusterLoginName', ' w1aw ');
  fields.set('clusterPostLogin', ' set/dxgrid\nsh/dx 10 ');
  const read = readFields(access);
  assert.deepEqual(
    [read.dx_cluster_login_name, read.dx_cluster_post_login, read.dx_cluster_password, read.dx_cluster_use_tls],
    ['W1AW', 'set/dxgrid\nsh/dx 10', '', true],
  );

  const ok = { dx_cluster_host: 'dxc.example.org', dx_cluster_port: 7373, dx_cluster_login_name: 'K1ABC', modules: { dxcluster: { enabled: true } } };
  const cases = [
    [ok, ''],
    [{ ...ok, dx_cluster_host: '2001:db8::1' }, ''],
    [{ ...ok, dx_cluster_host: '[::1]' }, ''],
    [{ ...ok, dx_cluster_host: 'telnet://dxc.example.org:7300' }, 'Enter the DX cluster host as a name or address only, such as dxc.example.org.'],
    [{ ...ok, dx_cluster_host: 'dxc example' }, 'Enter the DX cluster host as a name or address only, such as dxc.example.org.'],
    [{ ...ok, dx_cluster_host: '' }, 'Enter a valid DX cluster host and port.'],
    [{ ...ok, dx_cluster_host: '', modules: {} }, ''],
    [{ ...ok, dx_cluster_port: 65536 }, 'DX cluster port must be a whole number from 1 to 65535.'],
    [{ ...ok, dx_cluster_login_name: 'K1ABC PASSWORD' }, 'Enter the DX cluster login as one word, normally your callsign.'],
  ];
  for (const [config, want] of cases) assert.equal(clusterSettingsProblem(config), want, JSON.stringify(config));
});

// What the overview's cards, pictures and clock say for a workspace, and the interface choices.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createState } from '../src/state/state.js';
import { defaultSettings } from '../src/settings/definitions.js';
import { bestBandRows, footerLine, pathSummaryTexts, recentRows, solarTexts, stationTexts } from '../src/overview/overviewCards.js';
import { chartPoints } from '../src/overview/bandChart.js';
import { gainFraction } from '../src/overview/antennaDial.js';
import { layerEnergy, simpleSun } from '../src/overview/headerGraphic.js';
import { clockTexts } from '../src/overview/clock.js';
import { bodyClasses, interfaceLayoutHtml, normalizeTheme } from '../src/themes/themes.js';

const result = (band, score, extra = {}) => ({
  band, score, quality: score >= 50 ? 'Good' : 'Poor', antenna: 'Beam', mechanism: 'F2-layer skywave', path_type: 'Short path',
  azimuth_deg: 40, display_bearing_deg: 40, required_elevation_deg: 4.86, estimated_gain_dbi: 6.5, estimated_hops: 3,
  best_window: '2025-06-21 09:00–13:00 UTC; approx. solar time', ...extra,
});

function workspace(over = {}) {
  const st = createState(0);
  st.settings = defaultSettings();
  return Object.assign(st, over);
}

test('My Station and the Path Summary', () => {
  const st = workspace({
    integrationConfig: { callsign: 'k5abc' },
    origin: { label: 'Silsbee, Texas', grid: 'EM20', latitude: 30.35, longitude: -94.18 },
    destination: { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 },
    dxCall: 'dl1xyz',
    antennas: [{ name: 'Beam', orientation_deg: 350 }],
    results: [result('20', 71.6), result('15', 64.2, { antenna: 'Wire' })],
  });
  assert.deepEqual(stationTexts(st), { call: 'K5ABC', place: 'Silsbee, Texas', grid: 'EM20', coords: '30.3500, -94.1800' });
  assert.equal(stationTexts({ ...st, origin: { ...st.origin, label: 'em20' } }).place, '—');
  assert.deepEqual(stationTexts(workspace()), { call: 'MY STATION', place: '—', grid: '—', coords: '—' });

  const t = pathSummaryTexts(st);
  assert.equal(t.route, 'K5ABC  →  DL1XYZ');
  assert.equal(t.grids, 'EM20  →  JN58');
  assert.match(t.distance, /^\d+ mi$/);
  assert.match(t.bearing, /^\d+° true$/);
  assert.match(t.midpoint, /^\d+\.\d° N · \d+\.\d° W$/);
  assert.equal(t.midGrid.length, 4);
  assert.deepEqual([t.bestBand, t.bestDetail, t.bestWindow], ['20m', '14.175 MHz · Good', '2025-06-21 09:00–13:00 UTC']);
  // One result per card: every row describes the best result (never the quick band's beside it);
  // 350° against a 40° path is 50° off.
  assert.deepEqual([t.antenna, t.scoreOf, t.selected], ['Beam', '72/100', 'Good · best result, 20 m']);
  assert.deepEqual([t.takeoff, t.gain, t.displayBearing, t.pointing], ['4.9°', '6.5 dBi', '40°', '50°']);
  // An antenna not in the library has no pointing difference.
  assert.equal(pathSummaryTexts({ ...st, results: [st.results[1]] }).pointing, '—');

  st.settings.path_mode = 'Compare both';
  st.settings.bearing_reference = 'Magnetic';
  const both = pathSummaryTexts(st);
  assert.match(both.distance, /^\d+ \/ \d+ mi$/);
  assert.match(both.bearing, /^\d+° \/ \d+° magnetic$/);
  assert.equal(pathSummaryTexts(workspace()).distance, '—');

  // The figures themselves: Silsbee to JN58 is 5305 mi at 41° true the short way, 19596 mi at 221° the
  // long way; a declination of 10° east turns a true bearing into one 10° less on the compass.
  const cases = [
    ['Short path', 'True', '5305 mi', '41° true'],
    ['Short path', 'Magnetic', '5305 mi', '31° magnetic'],
    ['Long path', 'True', '19596 mi', '221° true'],
    ['Long path', 'Magnetic', '19596 mi', '211° magnetic'],
    ['Compare both', 'True', '5305 / 19596 mi', '41° / 221° true'],
    ['Compare both', 'Magnetic', '5305 / 19596 mi', '31° / 211° magnetic'],
  ];
  for (const [mode, reference, distance, bearing] of cases) {
    Object.assign(st.settings, { path_mode: mode, bearing_reference: reference, magnetic_declination_deg: 10 });
    const shown = pathSummaryTexts(st);
    assert.deepEqual([shown.distance, shown.bearing], [distance, bearing], `${mode}, ${reference}`);
  }
});

test('Solar, Best Bands, Recent Analyses and the footer line', () => {
  assert.deepEqual(
    solarTexts({ f107: 151.4, kp: 2.33, ap: 8, ssn: 121, ssn_date: '2025-06-20', timestamp: '2025-06-21T14:07:59Z', source: 'NOAA SWPC' }, Date.UTC(2025, 5, 21, 16, 10)),
    { f107: '151', kp: '2.3', ap: '8', ssn: '121', ssnTitle: 'NOAA SWPC daily observed SSN · 2025-06-20', updated: 'NOAA SWPC 14:07 UTC · 2 h 2 min old · SSN 2025-06-20' },
  );
  assert.equal(solarTexts({ f107: 100, kp: 2, ap: 7, source: 'Offline baseline', timestamp: '' }).updated, 'baseline — no NOAA data');
  assert.deepEqual(solarTexts(null), { f107: '—', kp: '—', ap: '—', ssn: '—', ssnTitle: 'Daily observed SSN unavailable', updated: 'Conditions not loaded' });

  const many = ['160', '80', '60', '40', '30', '20', '17', '15', '12', '10', '6'].map((b, i) => result(b, 10 + i * 5));
  const rows = bestBandRows([...many, result('20', 99.6, { antenna: 'Other' })]);
  assert.deepEqual(rows.map((r) => `${r.band}:${r.score}`), ['20:100', '6:60', '10:55', '12:50', '15:45', '17:40', '30:30']);

  const recent = recentRows([
    { time: '2025-06-21T15:04:59.000Z', call: 'DL1XYZ', grid: 'JN58', band: '20', mode: 'SSB', score: 72, quality: 'Very Good' },
    ...Array(6).fill({ time: 'bad', call: 'DX', grid: '', band: '40', mode: 'CW', quality: 'Poor' }),
  ]);
  assert.equal(recent.length, 5);
  assert.deepEqual(recent[0], { call: 'DL1XYZ', grid: 'JN58', title: 'DL1XYZ JN58', detail: '20m · SSB · Very Good', time: '15:04Z' });
  assert.equal(recent[1].time, '—');

  assert.equal(footerLine(workspace({ solar: { source: 'NOAA SWPC' } })), 'NOAA SWPC · Offline GeoNames · Manual station input · ORVEX comparative model');
  assert.match(footerLine(workspace({ activeLogger: 'fldigi' })), / · FLDigi · /);
});

test('picture figures and the clock', () => {
  assert.deepEqual(chartPoints([result('20', 71.6), result('20', 30), result('6', 140)]).map((p) => `${p.band}:${p.score}`), [
    '6:100', '10:0', '12:0', '15:0', '17:0', '20:71.6', '30:0', '40:0', '60:0', '80:0', '160:0',
  ]);
  assert.deepEqual([-10, -5, 7.5, 20, 40].map(gainFraction), [0, 0, 0.5, 1, 1]);
  assert.deepEqual([NaN, 30, 60, 150, 240, 400].map((f) => layerEnergy(f).toFixed(3)), ['0.333', '0.150', '0.150', '0.500', '1.000', '1.000']);
  const sun = simpleSun(Date.parse('2025-06-21T18:00:00Z'));
  assert.ok(Math.abs(sun.declination - 23.44) < 0.1 && sun.longitude === -90);
  const c = clockTexts(Date.parse('2025-06-21T09:05:07Z'), 'en-US');
  assert.equal(c.utc, '09:05:07 Z');
  assert.equal(c.date, 'UTC date 2025-06-21');
  assert.match(c.local, /^Local Jun 2[01], 2025 · \d{1,2}:\d{2}/);
});

test('interface choices: unknown themes fall back, the dialog marks the current choice', () => {
  assert.equal(normalizeTheme('sunset-neon'), 'metallic-aurora');
  assert.deepEqual(bodyClasses({ density: 'huge', theme: 'aurora-vector' }), ['density-compact', 'theme-aurora-vector']);
  const html = interfaceLayoutHtml({ density: 'dense', theme: 'obsidian-command' });
  assert.match(html, /Current: dense density · Obsidian Command theme/);
  assert.equal((html.match(/theme-card /g) || []).length, 4);
  assert.match(html, /class="btn primary" data-density-choice="dense"/);
});

// Inputs as a damaged library, a careless edit or a broken feed may leave them (no power, a gain for a
// loss, text where numbers belong, settings and solar indices out of every range, endpoints at the
// poles) run through the whole chain on every band and both paths: the results, the outlook, the
// report, the CSV and the ADIF record never hold NaN, Infinity or undefined.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BAND_ORDER } from '../src/core/bands.js';
import { MODE_CHOICES } from '../src/core/constants.js';
import { computeAnalysis } from '../src/model/index.js';
import { buildResultsCSV } from '../src/results/csvExport.js';
import { buildBestPathADIF } from '../src/results/adifExport.js';
import { buildReport } from '../src/results/report.js';
import { resultCells, summaryTexts } from '../src/results/resultsTable.js';
import { seasonalCardsHtml } from '../src/results/seasonalCards.js';
import { analysisView } from './fixtures/exports/analysis.mjs';

const ALL_BANDS = [...BAND_ORDER];
const utc = (y, mo, d, h) => new Date(Date.UTC(y, mo - 1, d, h));
const NOT_A_VALUE = /NaN|Infinity|undefined/;

const BAD_ANTENNAS = [
  { name: 'No power', bands: ALL_BANDS, antenna_type: 'Dipole', power_w: 0, feedline_loss_db: 1 },
  { name: 'Negative loss', bands: ALL_BANDS, antenna_type: 'Yagi Antenna', elements: 4, power_w: 100, feedline_loss_db: -3, feedline_loss_by_band: { 20: -50 } },
  { name: 'Negative power', bands: ALL_BANDS, antenna_type: 'Vertical', power_w: -100, feedline_loss_db: -1e308 },
  { name: 'Text fields', bands: ALL_BANDS, antenna_type: 'Loop', power_w: 'lots', feedline_loss_db: 'some', height_agl_ft: 'tall', orientation_deg: null, elements: 'x' },
  { name: 'Huge', bands: ALL_BANDS, antenna_type: 'Yagi Antenna', elements: 1e308, power_w: 1e308, height_agl_ft: -1e308, gain_override_dbi: 1e308 },
];

const BROKEN_FIELDS = [
  { name: 'No power', bands: ALL_BANDS, antenna_type: 'Yagi Antenna', elements: 'many', power_w: 0, feedline_loss_db: -3 },
  { bands: ALL_BANDS.map(Number), height_agl_ft: 'tall', orientation_deg: 'north', power_w: 'lots', gain_override_dbi: 'big',
    feedline_loss_by_band: { 20: 'x', 40: null }, takeoff_angle_by_band: { 20: 'steep', 40: [NaN, 3] },
    pattern_data: [['a', 'b'], null, [NaN, Infinity], 'x'], site_elevation_asl_ft: {} },
  { name: 'Vertical', bands: ALL_BANDS, antenna_type: 'Vertical', vertical_type: null, ground_system: 42, power_w: -5, feedline_loss_db: Infinity,
    gain_override_by_band: { 6: '' } },
  { name: 'Huge', bands: ALL_BANDS, antenna_type: 'Loop', loop_orientation: 'Vertical', power_w: 1e308, gain_override_dbi: 1.7e308,
    feedline_loss_db: 1e308, height_agl_ft: -1e308, pattern_data: [[1e308, -1e308], [0, 1e308]] },
  { name: 'Bands as text', bands: '20 40', power_w: 100 },
  null,
];

const BROKEN_SETTINGS = {
  reliability_pct: 'x', terrain_loss_db: 1e308, tree_loss_db: 1e308, building_loss_db: 1e308, magnetic_declination_deg: 'east',
  bearing_reference: 'Magnetic', local_noise_penalty_db: -Infinity, receiver_sensitivity_dbm: null, ground_conductivity_ms_m: -5,
  dielectric_constant: 'wet', horizon_obstruction_deg: Infinity, seasonal_weight: 7, day_night_emphasis: null, prediction_mode: {},
};

// Each scenario: the model inputs, the modes and solar records to run them under, and how many results
// every run gives (antennas that cover bands × bands × both paths).
const SCENARIOS = [
  {
    name: 'bad antenna values on the worked path',
    instant: utc(2025, 6, 21, 15),
    modes: ['FM'],
    solars: [{ f107: 'n/a', kp: null, ap: Infinity, source: 'broken feed' }],
    inputs: {
      origin: { label: 'EM10', grid: 'EM10', latitude: 30.5, longitude: -97 },
      destination: { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 },
      antennas: BAD_ANTENNAS,
      settings: {},
    },
    results: BAD_ANTENNAS.length * ALL_BANDS.length * 2,
  },
  {
    name: 'broken antenna fields, settings, terrain, far antenna and solar values between the poles',
    instant: utc(2024, 3, 20, 6),
    modes: [...MODE_CHOICES, 'Morse'],
    solars: [{ f107: 'x', kp: Infinity, ap: null }, null, { f107: -1e308, kp: -4, ap: 1e308, forecast: true }],
    inputs: {
      origin: { latitude: 89.9, longitude: 179.9 },
      destination: { latitude: -89.9, longitude: -179.9 },
      antennas: BROKEN_FIELDS,
      settings: BROKEN_SETTINGS,
      terrainProfile: { name: 'junk.csv', text: 'a;b\n1e308,1e308\n0.001,-1e308\n' },
      dxAntennaForBand: () => ({ source: null, gain_dbi: 'lots', loss_db: -Infinity }),
    },
    results: 4 * ALL_BANDS.length * 2, // the unnamed antenna still counts; text bands and null do not
  },
];

/** "{where}: {field}={value}" for every value of a result or outlook record that is not a finite number or a clean text. */
function badFields(record, where) {
  const bad = [];
  for (const [field, value] of Object.entries(record)) {
    if (typeof value === 'number' ? !Number.isFinite(value) : NOT_A_VALUE.test(String(value))) bad.push(`${where}: ${field}=${value}`);
  }
  if (!(record.score >= 0 && record.score <= 100)) bad.push(`${where}: score ${record.score}`);
  return bad;
}

for (const scenario of SCENARIOS) {
  test(`${scenario.name}: never NaN, Infinity or undefined in results, outlook, report or exports`, () => {
    const { inputs } = scenario;
    const bad = [];
    for (const mode of scenario.modes) {
      for (const solar of scenario.solars) {
        const run = `${mode} ${JSON.stringify(solar)}`;
        const { results, seasonal } = computeAnalysis(scenario.instant, mode, solar, 'Compare both', inputs);
        assert.equal(results.length, scenario.results, `${run}: every antenna on every band and both paths`);
        for (const r of results) {
          bad.push(...badFields(r, `${run} ${r.antenna} ${r.band} m ${r.path_type}`));
          if (!(r.power_at_antenna_w >= 0.001)) bad.push(`${run} ${r.antenna} ${r.band} m: power ${r.power_at_antenna_w}`);
          if (NOT_A_VALUE.test(resultCells(r, 1).join('|'))) bad.push(`${run} ${r.antenna} ${r.band} m: table row`);
        }
        for (const [season, rows] of Object.entries(seasonal)) for (const r of rows) bad.push(...badFields(r, `${run} ${season}`));

        const view = analysisView({ ...inputs, results, seasonal, solar, mode, instant: scenario.instant.getTime() });
        const outputs = {
          report: buildReport(view),
          csv: buildResultsCSV(results),
          adif: buildBestPathADIF(view) ?? '',
          summary: Object.values(summaryTexts(results[0])).join('|'),
          seasonal: seasonalCardsHtml(seasonal),
        };
        for (const [name, text] of Object.entries(outputs)) {
          const found = NOT_A_VALUE.exec(text);
          if (found) bad.push(`${run} ${name}: …${text.slice(Math.max(0, found.index - 60), found.index + 20)}…`);
        }
      }
    }
    assert.deepEqual(bad.slice(0, 10), []);
  });
}

test('the report and the notes read broken solar indices as the model did', () => {
  const [scenario] = SCENARIOS;
  const [solar] = scenario.solars;
  const { results, seasonal } = computeAnalysis(scenario.instant, 'FM', solar, 'Compare both', scenario.inputs);
  const report = buildReport(analysisView({ ...scenario.inputs, results, seasonal, solar, mode: 'FM' }));
  // Text and Infinity take the default, null is 0.
  assert.match(report, /^Solar: F10\.7 100 sfu, Kp 0\.0, Ap 7 — broken feed$/m);
  assert.match(results[0].solar_note, /^F10\.7 100 sfu, Kp 0\.0, Ap 7; broken feed\./);
});

// Antennas as a damaged library or a careless edit may leave them (no power, a gain for a loss, text
// where numbers belong) run through the whole chain on every band and both paths: the results, the
// outlook, the report, the CSV and the ADIF record never hold NaN or Infinity.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BAND_ORDER } from '../src/core/bands.js';
import { computeAnalysis } from '../src/model/index.js';
import { buildResultsCSV } from '../src/results/csvExport.js';
import { buildBestPathADIF } from '../src/results/adifExport.js';
import { buildReport } from '../src/results/report.js';
import { resultCells, summaryTexts } from '../src/results/resultsTable.js';
import { seasonalCardsHtml } from '../src/results/seasonalCards.js';
import { analysisView } from './fixtures/exports/analysis.mjs';

const ALL_BANDS = [...BAND_ORDER];
const BAD_ANTENNAS = [
  { name: 'No power', bands: ALL_BANDS, antenna_type: 'Dipole', power_w: 0, feedline_loss_db: 1 },
  { name: 'Negative loss', bands: ALL_BANDS, antenna_type: 'Yagi Antenna', elements: 4, power_w: 100, feedline_loss_db: -3, feedline_loss_by_band: { 20: -50 } },
  { name: 'Negative power', bands: ALL_BANDS, antenna_type: 'Vertical', power_w: -100, feedline_loss_db: -1e308 },
  { name: 'Text fields', bands: ALL_BANDS, antenna_type: 'Loop', power_w: 'lots', feedline_loss_db: 'some', height_agl_ft: 'tall', orientation_deg: null, elements: 'x' },
  { name: 'Huge', bands: ALL_BANDS, antenna_type: 'Yagi Antenna', elements: 1e308, power_w: 1e308, height_agl_ft: -1e308, gain_override_dbi: 1e308 },
];
const NON_FINITE = /NaN|Infinity/;

/** Every number in a result or outlook record is finite. */
function assertFinite(record, where) {
  for (const [field, value] of Object.entries(record)) {
    if (typeof value === 'number') assert.ok(Number.isFinite(value), `${where}: ${field} is ${value}`);
    else assert.doesNotMatch(String(value), NON_FINITE, `${where}: ${field}`);
  }
}

test('bad antenna values never give NaN or Infinity in results, outlook, report or exports', () => {
  const origin = { label: 'EM10', grid: 'EM10', latitude: 30.5, longitude: -97 };
  const destination = { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 };
  const solar = { f107: 'n/a', kp: null, ap: Infinity, source: 'broken feed' };
  const instant = new Date(Date.UTC(2025, 5, 21, 15));
  const inputs = { origin, destination, antennas: BAD_ANTENNAS, settings: {} };
  const { results, seasonal } = computeAnalysis(instant, 'FM', solar, 'Compare both', inputs);

  assert.equal(results.length, BAD_ANTENNAS.length * ALL_BANDS.length * 2, 'every antenna on every band and both paths');
  for (const r of results) {
    assertFinite(r, `${r.antenna} ${r.band} m ${r.path_type}`);
    assert.ok(r.score >= 0 && r.score <= 100);
    assert.ok(r.power_at_antenna_w >= 0.001);
    assert.doesNotMatch(resultCells(r, 1).join('|'), NON_FINITE);
  }
  for (const [season, rows] of Object.entries(seasonal)) for (const r of rows) assertFinite(r, season);

  const view = analysisView({ results, seasonal, origin, destination, solar, antennas: BAD_ANTENNAS, mode: 'FM' });
  const outputs = {
    report: buildReport(view),
    csv: buildResultsCSV(results),
    adif: buildBestPathADIF(view),
    summary: Object.values(summaryTexts(results[0])).join('|'),
    seasonal: seasonalCardsHtml(seasonal),
  };
  for (const [name, text] of Object.entries(outputs)) assert.doesNotMatch(text, NON_FINITE, name);
  // The solar line reads the indices as the model did: text and Infinity take the default, null is 0.
  assert.match(outputs.report, /^Solar: F10\.7 100 sfu, Kp 0\.0, Ap 7 — broken feed$/m);
  assert.match(results[0].solar_note, /^F10\.7 100 sfu, Kp 0\.0, Ap 7; broken feed\./);
});
